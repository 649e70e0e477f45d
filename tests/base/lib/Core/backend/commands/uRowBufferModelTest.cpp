// Row buffers against a small reference model: random fields, values and accessor calls
// (seeded), compared with what a plain model of the layout and the null flags says, and
// hostile arguments at the extremes of every number type.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/lib/Core/backend/commands/uRowBuffer.h"
#include "base/lib/Core/backend/commands/iTCPComm.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "base/lib/Core/data/uParamValues.h"
#include "base/lib/Core/shared/uGUIFunc.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/FormatFloat.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/runtime/SysUtils.h"

namespace nx_row_buffer_model {
namespace {

// The limits serve both as random edge values and as hostile indexes, counts and sizes.
constexpr Integer kIntMin = std::numeric_limits<Integer>::min();
constexpr Integer kIntMax = std::numeric_limits<Integer>::max();
constexpr Int64 kInt64Min = std::numeric_limits<Int64>::min();
constexpr Int64 kInt64Max = std::numeric_limits<Int64>::max();

// ---------------------------------------------------------------------------
// The reference: a field's kind, capacity and the value it holds.

struct TRefValue {
  // A null keeps a value beside it: the plain getters return that value whatever the flag says.
  // The member belonging to the field's kind is the one compared; the defaults match a new record,
  // which holds zeros and no nulls.
  bool fNull = false;
  Integer fInt = 0;
  Int64 fInt64 = 0;
  double fFloat = 0;
  String fStr;  // dtString and dtMemo
  TBytes fBytes;
};

// fName is the name as requested. The buffer keeps its first 30 characters, so the model cuts it
// wherever it compares names.
struct TRefField {
  String fName;
  TNxDataType fKind;
  Integer fChars = 0;  // requested capacity of a string
};

// These four kinds are all stored as a double and share the float accessors, but dtFloat alone has
// a text form.
bool IsFloatKind(TNxDataType AKind) {
  return AKind == dtFloat || AKind == dtDate || AKind == dtTime || AKind == dtDateTime;
}

// Bytes a field takes in the record, with its null flag as the last byte. An integer needs 4 + 1,
// a double or Int64 8 + 1, a blob or memo 12 + 1 because its content lies in a block outside the
// record. A string of 3 characters needs 2 * 3 + 5 = 11.
Integer RefSlotSize(const TRefField& AField) {
  switch (AField.fKind) {
    case dtString:
      // A short id field is given room for 10 characters whatever was asked: 2 * 10 + 5 = 25. One
      // asking for 3 characters thus gets 25 bytes and not 11. The test uses the cut name, since
      // that is the one the buffer keeps.
      if (IsIdFieldName(String(AField.fName.substr(0, 30))) && AField.fChars <= 10) return 25;
      return 2 * AField.fChars + 5;
    case dtInteger:
      return 5;
    case dtVarBytes:
    case dtMemo:
      return 13;
    default:
      return 9;
  }
}

// Two upper-case digits per byte, high half first, nothing between them: {0x0A, 0xFF} gives 0AFF.
String RefHex(const TBytes& ABytes) {
  static const char16_t* digits = u"0123456789ABCDEF";
  String s;
  for (Byte b : ABytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

String Dec(Int64 AValue) { return Utf8ToString(std::to_string(AValue)); }

// The value as text: strings and memos as they are, integers in decimal, dtFloat by
// FloatToStr; false for the kinds without such a text.
bool RefValueText(TNxDataType AKind, const TRefValue& AValue, String& AText) {
  switch (AKind) {
    case dtString:
    case dtMemo:
      AText = AValue.fStr;
      return true;
    case dtInteger:
      AText = Dec(AValue.fInt);
      return true;
    case dtInt64:
      AText = Dec(AValue.fInt64);
      return true;
    case dtFloat:
      AText = FloatToStr(AValue.fFloat);
      return true;
    // The date and time kinds end here although they are doubles like dtFloat. So does dtVarBytes,
    // whose hexadecimal form TSingleRowModel::Text supplies itself.
    default:
      return false;
  }
}

// What a call did: a value as text, or which kind of failure.
enum class TOutcome { kValue, kNxError, kAssertion, kOther };

// fCode is filled for an NxError alone and stays 0 otherwise; fMessage stays empty when the call
// succeeded.
struct TResult {
  TOutcome fOutcome = TOutcome::kValue;
  Integer fCode = 0;
  String fMessage;
};

// Turns an exception into a value, so a test can go on after a refusal and compare its kind, code
// and message. The std::exception handler has to stay last, or it could take the exceptions the
// two special ones are meant for.
TResult Attempt(const std::function<void()>& ACall) {
  TResult r;
  try {
    ACall();
  } catch (const NxError& e) {
    r.fOutcome = TOutcome::kNxError;
    r.fCode = e.ErrorCode();
    r.fMessage = e.Message();
  } catch (const EAssertionFailed& e) {
    r.fOutcome = TOutcome::kAssertion;
    r.fMessage = e.Message();
  } catch (const std::exception& e) {
    r.fOutcome = TOutcome::kOther;
    r.fMessage = Utf8ToString(e.what());
  }
  return r;
}

bool RaisesNotSupported(const std::function<void()>& ACall);

// Counts the library's own two ways of saying no. Any other exception, such as a failed
// allocation, is no refusal and makes such a check fail.
bool Refused(const TResult& AResult) { return AResult.fOutcome == TOutcome::kNxError || AResult.fOutcome == TOutcome::kAssertion; }

// The message is compared too, because an assertion can also come from a bad argument.
bool RaisesNotSupported(const std::function<void()>& ACall) {
  const TResult r = Attempt(ACall);
  return r.fOutcome == TOutcome::kAssertion && r.fMessage.find(u"NotSupported") != String::npos;
}

// Random values, the extremes of each type among them.
class TGen {
 public:
  // The tests pass a fixed seed, so the generator repeats its sequence and a failing round and
  // step can be found again. Adding or removing one draw changes every value drawn after it.
  explicit TGen(uint32_t ASeed) : fRnd(ASeed) {}

  // Gives 0 to AN - 1. AN must be positive: zero would divide by zero.
  Integer Below(Integer AN) { return Integer(fRnd() % uint32_t(AN)); }
  bool Chance(Integer APercent) { return Below(100) < APercent; }

  // Two draws in five take an edge, the others any 32-bit pattern, negative ones included.
  Integer Int() {
    static const Integer edges[] = {kIntMin, kIntMin + 1, -1, 0, 1, kIntMax - 1, kIntMax};
    return Chance(40) ? edges[Below(7)] : Integer(fRnd());
  }
  // The edges include the two numbers just outside the Integer range, so reading an Int64 field as
  // Integer meets both sides of its limit. Of the other draws half are small enough for an
  // Integer.
  Int64 Int64Value() {
    static const Int64 edges[] = {kInt64Min, kInt64Min + 1, Int64(kIntMin) - 1, kIntMin, -1, 0,
                                  kIntMax, Int64(kIntMax) + 1, kInt64Max - 1, kInt64Max};
    if (Chance(50)) return edges[Below(10)];
    return Chance(50) ? Int64(Integer(fRnd())) : Int64((uint64_t(fRnd()) << 32) | fRnd());
  }
  // Pairs of edges stand on either side of a truncation limit: 2147483647.9 still becomes
  // 2147483647, while 2147483648.0 does not fit an Integer. The same holds for -2147483648.9 and
  // -2147483649.0.
  double Float() {
    static const double edges[] = {0.0, -0.0, 2.9, -2.9, 0.5, -0.5, 2147483647.9, -2147483648.9,
                                   2147483648.0, -2147483649.0, 9.2e18, -9.2e18, 1e300, -1e300,
                                   5e-324, std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN(), 45000.25};
    if (Chance(50)) return edges[Below(sizeof(edges) / sizeof(edges[0]))];
    // A random integer plus a fraction below 1. The factor 1e9 lifts one in five to at most about
    // 2.1e18, which is mostly past Integer but inside Int64.
    return (double(Integer(fRnd())) + double(fRnd()) / 4294967296.0) * (Chance(20) ? 1e9 : 1.0);
  }
  // UTF-16 units: ASCII, Slovak letters, NUL, lone and paired surrogates, U+FFFF.
  String Text(Integer AMaxChars) {
    static const char16_t units[] = {u'a', u'Z', u'A', u'0', u';', u'=', u'č', u'Č', u'ľ', u'Ú', 0,
                                     0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFFFF, u' '};
    // The length runs from 0 to AMaxChars inclusive; a limit of zero or less gives an empty string
    // instead of a bad argument to Below.
    const Integer n = AMaxChars <= 0 ? 0 : Below(AMaxChars + 1);
    String s;
    for (Integer i = 0; i < n; ++i) s += units[Below(sizeof(units) / sizeof(units[0]))];
    return s;
  }
  // The length can be 0, so empty blocks turn up among the random blobs.
  TBytes Bytes(Integer AMax) {
    TBytes b(size_t(Below(AMax + 1)));
    for (Byte& x : b) x = Byte(fRnd());
    return b;
  }
  TNxDataType Kind() {
    static const TNxDataType kinds[] = {dtString, dtInteger, dtFloat,    dtDate, dtTime,
                                        dtDateTime, dtVarBytes, dtMemo, dtInt64};
    return kinds[Below(9)];
  }
  // The index keeps the ordinary names apart, but OBJID can come twice, and two long names are
  // equal once cut, since their number stands behind the 30th character. A structure therefore has
  // to bear duplicate names.
  String Name(Integer AIndex) {
    static const char16_t* tails[] = {u"", u"_ID", u"_id", u"Č", u"é", u""};
    if (Chance(5)) return u"OBJID";
    if (Chance(5)) return String(40, u'N') + Dec(AIndex);  // cut to 30 characters
    return u"F" + Dec(AIndex) + tails[Below(6)];
  }

 private:
  std::mt19937 fRnd;
};

// Adds one field the way the buffers expect: everything between BeginUpdate and EndUpdate, and
// IncRecordSize after Init, because Init is what works out fBufferSize. An integer field raises
// the record size by 5.
template <class T>
void AddField(T& ABuffer, const TRefField& AField) {
  TNxRowBufferStructure* s = ABuffer.Structure();
  s->BeginUpdate();
  PNxRowBufferField f = s->AddNewField();
  f->Init(AField.fName, AField.fKind, AField.fChars);
  s->IncRecordSize(f->fBufferSize);
  s->EndUpdate();
}

std::vector<TRefField> RandomFields(TGen& AGen) {
  std::vector<TRefField> fields;
  const Integer n = 1 + AGen.Below(8);
  for (Integer i = 0; i < n; ++i) {
    TRefField f{AGen.Name(i), AGen.Kind(), 0};
    // Capacities run from 0 to 11, which covers a string without any room and both sides of the 10
    // character rule for id fields.
    if (f.fKind == dtString) f.fChars = AGen.Below(12);
    fields.push_back(f);
  }
  return fields;
}

// ---------------------------------------------------------------------------
// The reference answers of the getters.

struct TExpect {
  TOutcome fOutcome = TOutcome::kValue;
  Integer fCode = 0;
  bool fAnyRefusal = false;  // the model leaves open which refusal (kind not served)
  bool fNull = false;
};

// A number that fits the target when truncated toward zero.
bool Fits(double AValue, double ALow, double AHighExclusive) {
  // The value is truncated before the comparison, so 2147483647.9 fits below 2147483648. The upper
  // limit is exclusive because 2^63 is an exact double while 2^63 - 1 is not. NaN fits nothing.
  return !std::isnan(AValue) && std::trunc(AValue) >= ALow && std::trunc(AValue) < AHighExclusive;
}

// A float read as an integer: truncated toward zero when that fits [ALow, AHigh), else
// refused (never undefined).
template <class T>
void CheckTruncated(const TResult& AResult, T AGot, const TMaybe<T>& AGotN, const TRefValue& AValue, double ALow,
                    double AHigh, const std::string& AWhere) {
  // Converting a double outside the target's range is undefined in C++, so the getter has to
  // refuse before it casts. Zero results are not accepted as a substitute.
  if (!Fits(AValue.fFloat, ALow, AHigh)) {
    EXPECT_TRUE(Refused(AResult)) << AWhere << " value " << AValue.fFloat;
    return;
  }
  EXPECT_EQ(AResult.fOutcome, TOutcome::kValue) << AWhere << " value " << AValue.fFloat;
  EXPECT_EQ(AGot, T(std::trunc(AValue.fFloat))) << AWhere;
  // A null with a fitting value still converts; the flag reaches the caller beside the converted
  // number.
  EXPECT_EQ(AGotN.fIsJust, !AValue.fNull) << AWhere;
  if (AGotN.fIsJust) EXPECT_EQ(AGotN.fValue, AGot) << AWhere;
}

// The model of one record: two lists that run in parallel by field index and must keep the same
// length. Sizes and texts are worked out anew from them on every call, so a test may change a
// value or a kind directly without updating anything else.
class TSingleRowModel {
 public:
  std::vector<TRefField> fFields;
  std::vector<TRefValue> fValues;

  // The new values are zeros and empty strings that are not null, as in a fresh record.
  void Reset(const std::vector<TRefField>& AFields) {
    fFields = AFields;
    fValues.assign(AFields.size(), TRefValue());
  }

  Integer RecordSize() const {
    Integer size = 0;
    for (const TRefField& f : fFields) size += RefSlotSize(f);
    return size;
  }
  bool HasBlobs() const {
    for (const TRefField& f : fFields)
      if (f.fKind == dtVarBytes || f.fKind == dtMemo) return true;
    return false;
  }
  // The record plus the blocks it refers to, a memo counting 2 bytes per character. Strings add
  // nothing, as their slot already has their full capacity. An integer and a blob of 3 bytes make
  // 5 + 13 + 3 = 21.
  NativeInt DataSize() const {
    NativeInt size = RecordSize();
    for (size_t i = 0; i < fFields.size(); ++i)
      if (fFields[i].fKind == dtVarBytes) size += NativeInt(fValues[i].fBytes.size());
      else if (fFields[i].fKind == dtMemo) size += NativeInt(fValues[i].fStr.size() * 2);
    return size;
  }
  // The slot without its null flag, plus the block: 4 for an integer, 12 + 3 = 15 for a blob of 3
  // bytes.
  Integer AllocatedSize(size_t AIndex) const {
    Integer size = RefSlotSize(fFields[AIndex]) - 1;
    if (fFields[AIndex].fKind == dtVarBytes) size += Integer(fValues[AIndex].fBytes.size());
    if (fFields[AIndex].fKind == dtMemo) size += Integer(fValues[AIndex].fStr.size() * 2);
    return size;
  }

  // "name=value;" per field; false when a kind has no text form (an assertion).
  bool Text(bool AWithCRLF, String& AText) const {
    AText.clear();
    // A null is not marked in the text; its stored value is printed like any other. One field of a
    // date or time kind makes the whole row fail, even when the fields before it had a text.
    for (size_t i = 0; i < fFields.size(); ++i) {
      String value;
      if (fFields[i].fKind == dtVarBytes)
        value = RefHex(fValues[i].fBytes);
      else if (!RefValueText(fFields[i].fKind, fValues[i], value))
        return false;
      // The line break stands between two fields, so there is none after the last.
      if (AWithCRLF && i > 0) AText += u"\r\n";
      AText += fFields[i].fName.substr(0, 30) + u"=" + value + u";";
    }
    return true;
  }
};

// Compares every getter of field AIndex of ABuffer with the model.
void CheckField(TNxCustomRowBuffer& ABuffer, const TSingleRowModel& AModel, Integer AIndex, const std::string& AWhere) {
  const TRefField& f = AModel.fFields[size_t(AIndex)];
  const TRefValue& v = AModel.fValues[size_t(AIndex)];
  // Goes into every message below, as the same checks run for thousands of random fields.
  const std::string where = AWhere + " field " + std::to_string(AIndex) + " kind " + std::to_string(f.fKind);
  const TNxDataType k = f.fKind;

  // GetIntData(N)
  {
    Integer got = 0;
    TMaybe<Integer> gotN;
    // The plain and the N getter run in separate attempts, so a failure of one does not hide what
    // the other does.
    TResult r = Attempt([&] { got = ABuffer.GetIntData(AIndex); });
    TResult rN = Attempt([&] { gotN = ABuffer.GetIntDataN(AIndex); });
    if (k == dtInteger) {
      EXPECT_EQ(r.fOutcome, TOutcome::kValue) << where;
      EXPECT_EQ(got, v.fInt) << where;
      EXPECT_EQ(gotN.fIsJust, !v.fNull) << where;
      if (gotN.fIsJust) EXPECT_EQ(gotN.fValue, v.fInt) << where;
    } else if (k == dtInt64) {
      // The same value decides between success and failure: 2147483647 is returned, 2147483648
      // raises the data error instead of losing its upper half.
      if (v.fInt64 >= kIntMin && v.fInt64 <= kIntMax) {
        EXPECT_EQ(r.fOutcome, TOutcome::kValue) << where;
        EXPECT_EQ(got, Integer(v.fInt64)) << where;
      } else {
        EXPECT_EQ(r.fOutcome, TOutcome::kNxError) << where << " value " << v.fInt64;
        EXPECT_EQ(r.fCode, cNxErrRowBufferData) << where;
        EXPECT_NE(r.fMessage.find(u"väčšiu hodnotu, ako sa vojde do typu Integer."), String::npos) << where;
      }
    } else if (IsFloatKind(k)) {
      // The limits are -2^31 and 2^31, both exact as doubles, the upper one exclusive.
      CheckTruncated(r, got, gotN, v, -2147483648.0, 2147483648.0, where);
    } else {
      EXPECT_EQ(r.fOutcome, TOutcome::kNxError) << where;
      EXPECT_EQ(r.fCode, cNxErrRowBufferData) << where;
      EXPECT_EQ(rN.fCode, cNxErrRowBufferData) << where;
    }
  }
  // GetInt64Data(N)
  {
    Int64 got = 0;
    TMaybe<Int64> gotN;
    TResult r = Attempt([&] { got = ABuffer.GetInt64Data(AIndex); });
    TResult rN = Attempt([&] { gotN = ABuffer.GetInt64DataN(AIndex); });
    // Every Integer fits an Int64, so unlike the reading above this one has no range to refuse.
    if (k == dtInteger || k == dtInt64) {
      const Int64 want = k == dtInteger ? v.fInt : v.fInt64;
      EXPECT_EQ(r.fOutcome, TOutcome::kValue) << where;
      EXPECT_EQ(got, want) << where;
      EXPECT_EQ(rN.fOutcome, TOutcome::kValue) << where;
      EXPECT_EQ(gotN.fIsJust, !v.fNull) << where;
      if (gotN.fIsJust) EXPECT_EQ(gotN.fValue, want) << where;
    } else if (IsFloatKind(k)) {
      // These are -2^63 and 2^63. The largest Int64 cannot be written as a double, hence the
      // exclusive upper limit.
      CheckTruncated(r, got, gotN, v, -9223372036854775808.0, 9223372036854775808.0, where);
    } else {
      EXPECT_EQ(r.fOutcome, TOutcome::kNxError) << where;
      EXPECT_EQ(r.fCode, cNxErrRowBufferData) << where;
    }
  }
  // GetFloatData(N)
  {
    double got = 0;
    TMaybe<double> gotN;
    TResult r = Attempt([&] { got = ABuffer.GetFloatData(AIndex); });
    TResult rN = Attempt([&] { gotN = ABuffer.GetFloatDataN(AIndex); });
    if (IsFloatKind(k) || k == dtInteger || k == dtInt64) {
      // An Int64 beyond 2^53 may be rounded by the cast; the model rounds the same way, so the
      // results still agree bit for bit.
      const double want = k == dtInteger ? double(v.fInt) : k == dtInt64 ? double(v.fInt64) : v.fFloat;
      EXPECT_EQ(r.fOutcome, TOutcome::kValue) << where;
      EXPECT_EQ(rN.fOutcome, TOutcome::kValue) << where;
      // Comparing bytes tells -0.0 from 0.0, which == would not. NaN needs its own branch, as its
      // bits need not survive and it equals nothing.
      EXPECT_TRUE(std::memcmp(&got, &want, sizeof want) == 0 || (std::isnan(got) && std::isnan(want))) << where;
      EXPECT_EQ(gotN.fIsJust, !v.fNull) << where;
    } else {
      EXPECT_EQ(r.fOutcome, TOutcome::kNxError) << where;
      EXPECT_EQ(r.fCode, cNxErrRowBufferData) << where;
      EXPECT_NE(r.fMessage.find(u"\"dtFloat\""), String::npos) << where;
    }
  }
  // GetStrDataN, GetBoolDataN, GetMemoDataN
  {
    TMaybe<String> str, memo;
    TMaybe<bool> boolean;
    TResult rs = Attempt([&] { str = ABuffer.GetStrDataN(AIndex); });
    TResult rb = Attempt([&] { boolean = ABuffer.GetBoolDataN(AIndex); });
    TResult rm = Attempt([&] { memo = ABuffer.GetMemoDataN(AIndex); });
    // The string and the memo getter each serve both kinds. The value is compared even for a null,
    // because it must be carried along with the flag.
    if (k == dtString || k == dtMemo) {
      EXPECT_EQ(rs.fOutcome, TOutcome::kValue) << where;
      EXPECT_EQ(str.fIsJust, !v.fNull) << where;
      EXPECT_TRUE(str.fValue == v.fStr) << where;
      EXPECT_EQ(rm.fOutcome, TOutcome::kValue) << where;
      EXPECT_TRUE(memo.fValue == v.fStr) << where;
      EXPECT_EQ(memo.fIsJust, !v.fNull) << where;
    } else {
      EXPECT_TRUE(Refused(rs)) << where;
      EXPECT_TRUE(Refused(rm)) << where;
    }
    if (k == dtString) {
      EXPECT_EQ(rb.fOutcome, TOutcome::kValue) << where;
      // A boolean is a string field: exactly A or a means true, and any other text, the empty one
      // too, means false.
      EXPECT_EQ(boolean.fValue, v.fStr == u"A" || v.fStr == u"a") << where;
      EXPECT_EQ(boolean.fIsJust, !v.fNull) << where;
    } else if (k != dtMemo) {
      EXPECT_TRUE(Refused(rb)) << where;
    }
  }
  // GetBlobDataN and the pointer form
  {
    TMaybe<TBytes> blob;
    TResult r = Attempt([&] { blob = ABuffer.GetBlobDataN(AIndex); });
    if (k == dtVarBytes) {
      EXPECT_EQ(r.fOutcome, TOutcome::kValue) << where;
      EXPECT_EQ(blob.fIsJust, !v.fNull) << where;
      EXPECT_TRUE(blob.fValue == v.fBytes) << where;
      // Starts as a pointer that is not null, so the check for an empty block proves that the
      // getter sets it to null and does not merely leave it alone.
      const Byte* data = reinterpret_cast<const Byte*>(1);
      const Integer len = ABuffer.GetBlobData(AIndex, data);
      EXPECT_EQ(len, Integer(v.fBytes.size())) << where;
      if (v.fBytes.empty())
        EXPECT_EQ(data, nullptr) << where;
      else
        EXPECT_TRUE(data && std::memcmp(data, v.fBytes.data(), v.fBytes.size()) == 0) << where;
    } else {
      EXPECT_TRUE(Refused(r)) << where;
    }
  }
  // GetDataAsStringN
  {
    TMaybe<String> text;
    TResult r = Attempt([&] { text = ABuffer.GetDataAsStringN(AIndex); });
    String want;
    const bool has = RefValueText(k, v, want);
    if (has) {
      EXPECT_EQ(r.fOutcome, TOutcome::kValue) << where;
      EXPECT_TRUE(text.fValue == want) << where << " got " << StringToUtf8(text.fValue) << " want " << StringToUtf8(want);
      EXPECT_EQ(text.fIsJust, !v.fNull) << where;
    } else if (k == dtVarBytes) {
      // A blob is refused here with a code of its own, although the text of the whole row does
      // show it in hexadecimal.
      EXPECT_EQ(r.fOutcome, TOutcome::kNxError) << where;
      EXPECT_EQ(r.fCode, cNxErrRowBufferBlobAsText) << where;
    } else {
      EXPECT_EQ(r.fOutcome, TOutcome::kAssertion) << where;
      // For a kind without a text the message is the kind's number in decimal, alone or followed
      // by a space and an opening bracket.
      EXPECT_TRUE(r.fMessage == Dec(k) || r.fMessage.rfind(Dec(k) + u" (", 0) == 0) << where << " message " << StringToUtf8(r.fMessage);
    }
  }
  EXPECT_EQ(ABuffer.GetAllocatedSize(AIndex), AModel.AllocatedSize(size_t(AIndex))) << where;
}

// Compares a whole row: every field, the total size, and the text with and without line breaks. It
// calls getters alone, so it can be repeated on the same row.
void CheckAll(TNxCustomRowBuffer& ABuffer, const TSingleRowModel& AModel, const std::string& AWhere) {
  for (Integer i = 0; i < Integer(AModel.fFields.size()); ++i) CheckField(ABuffer, AModel, i, AWhere);
  EXPECT_EQ(ABuffer.GetDataSize(), AModel.DataSize()) << AWhere;
  for (bool crlf : {false, true}) {
    String want, got;
    const bool has = AModel.Text(crlf, want);
    TResult r = Attempt([&] { got = ABuffer.Text(crlf); });
    if (has) {
      EXPECT_EQ(r.fOutcome, TOutcome::kValue) << AWhere;
      EXPECT_TRUE(got == want) << AWhere << " got " << StringToUtf8(got) << " want " << StringToUtf8(want);
    } else {
      // A single field without a text form makes the call for the whole row assert, so no partial
      // text is compared.
      EXPECT_EQ(r.fOutcome, TOutcome::kAssertion) << AWhere;
    }
  }
}

// Writes AValue through the plain setter, or through the N setter with ANull.
template <class T>
void Put(bool AUseN, bool ANull, const T& AValue, const std::function<void(const T&)>& APlain,
         const std::function<void(const TMaybe<T>&)>& AWithN) {
  // The first argument of TMaybe is the null flag, the opposite sense of fIsJust. AValue is passed
  // even for a null, since the buffer has to store it and the plain getters return it.
  if (AUseN)
    AWithN(TMaybe<T>(ANull, AValue));
  else
    APlain(AValue);
}

// One random write through the accessor of the field's kind (plain or N, the N form with
// Nothing carrying a value of its own); the model follows. A string longer than its
// field is refused and changes nothing.
void RandomWrite(TGen& AGen, TNxCustomRowBuffer& ABuffer, TSingleRowModel& AModel, Integer AIndex, const std::string& AWhere) {
  const TRefField& f = AModel.fFields[size_t(AIndex)];
  TRefValue& v = AModel.fValues[size_t(AIndex)];
  // A null can be written through the N setters alone; a plain write always leaves a value.
  const bool useN = AGen.Chance(50);
  const bool null = useN && AGen.Chance(40);
  switch (f.fKind) {
    case dtInteger:
      v.fInt = AGen.Int();
      Put<Integer>(useN, null, v.fInt, [&](const Integer& x) { ABuffer.SetIntData(AIndex, x); },
               [&](const TMaybe<Integer>& x) { ABuffer.SetIntDataN(AIndex, x); });
      break;
    case dtInt64:
      v.fInt64 = AGen.Int64Value();
      // SetIntData is overloaded for Integer and Int64. The parameter type of the lambda picks the
      // right one, so it must not be changed to the narrower type.
      Put<Int64>(useN, null, v.fInt64, [&](const Int64& x) { ABuffer.SetIntData(AIndex, x); },
               [&](const TMaybe<Int64>& x) { ABuffer.SetIntDataN(AIndex, x); });
      break;
    case dtVarBytes:
      v.fBytes = AGen.Bytes(40);
      Put<TBytes>(useN, null, v.fBytes, [&](const TBytes& x) { ABuffer.SetBlobData(AIndex, x); },
               [&](const TMaybe<TBytes>& x) { ABuffer.SetBlobDataN(AIndex, x); });
      break;
    case dtMemo:
      v.fStr = AGen.Text(40);
      Put<String>(useN, null, v.fStr, [&](const String& x) { ABuffer.SetMemoData(AIndex, x); },
               [&](const TMaybe<String>& x) { ABuffer.SetMemoDataN(AIndex, x); });
      break;
    case dtString: {
      // Taken from the slot and not from fChars, as an id field has more room than it asked for:
      // (25 - 5) / 2 = 10.
      const Integer cap = (RefSlotSize(f) - 5) / 2;
      // A boolean is stored as one character, so a field with room for none has to be left out.
      if (cap >= 1 && AGen.Chance(25)) {
        const bool x = AGen.Chance(50);
        if (useN) ABuffer.SetBoolDataN(AIndex, TMaybe<bool>(null, x));
        else ABuffer.SetBoolData(AIndex, x);
        v.fStr = x ? u"A" : u"N";
        if (AGen.Chance(30)) {  // the lower-case form reads as true too
          ABuffer.SetStrDataN(AIndex, TMaybe<String>(null, u"a"));
          v.fStr = u"a";
        }
        break;
      }
      // Up to two characters more than fit, so some of the writes must be refused.
      const String x = AGen.Text(cap + 2);
      TResult r = Attempt([&] {
        if (useN) ABuffer.SetStrDataN(AIndex, TMaybe<String>(null, x));
        else ABuffer.SetStrData(AIndex, x);
      });
      if (Integer(x.size()) > cap) {
        EXPECT_TRUE(Refused(r)) << AWhere << " a string past its field";
        // Returning here skips the update of the null flag as well. The model keeps the old value
        // and flag, and the caller's next check shows whether the buffer did too.
        return;  // nothing changed
      }
      EXPECT_EQ(r.fOutcome, TOutcome::kValue) << AWhere;
      v.fStr = x;
      break;
    }
    default:
      // The float kinds share one setter, and infinities and NaN are stored like any other number;
      // refusals come on reading them as integers.
      v.fFloat = AGen.Float();
      Put<double>(useN, null, v.fFloat, [&](const double& x) { ABuffer.SetFloatData(AIndex, x); },
                  [&](const TMaybe<double>& x) { ABuffer.SetFloatDataN(AIndex, x); });
      break;
  }
  // Reached after every write that succeeded, so a plain write also removes a null set earlier.
  v.fNull = null;
}

// A write through an accessor of another kind is refused and changes nothing.
void RandomMisfitWrite(TGen& AGen, TNxCustomRowBuffer& ABuffer, const TSingleRowModel& AModel, Integer AIndex, const std::string& AWhere) {
  const TNxDataType k = AModel.fFields[size_t(AIndex)].fKind;
  // Collects the setters that do not serve this kind. An Int64 field refuses the Integer setter
  // and the other way round, although 7 would fit both: the kind decides, not the value. The list
  // cannot be empty, since no kind is served by all the setters.
  std::vector<std::function<void()>> calls;
  if (k != dtInteger) calls.push_back([&] { ABuffer.SetIntData(AIndex, Integer(7)); });
  if (k != dtInt64) calls.push_back([&] { ABuffer.SetIntData(AIndex, Int64(7)); });
  if (!IsFloatKind(k)) calls.push_back([&] { ABuffer.SetFloatData(AIndex, 7.0); });
  if (k != dtString) calls.push_back([&] { ABuffer.SetStrData(AIndex, u"x"); });
  if (k != dtString) calls.push_back([&] { ABuffer.SetBoolData(AIndex, true); });
  if (k != dtVarBytes) calls.push_back([&] { ABuffer.SetBlobData(AIndex, TBytes{1, 2, 3}); });
  if (k != dtMemo) calls.push_back([&] { ABuffer.SetMemoData(AIndex, String(u"memo")); });
  // The model is const here: it keeps the old value, and the caller compares the field with it
  // straight after.
  TResult r = Attempt(calls[size_t(AGen.Below(Integer(calls.size())))]);
  EXPECT_TRUE(Refused(r)) << AWhere << " kind " << int(k);
}

// ---------------------------------------------------------------------------

TEST(RowBufferModel, SingleRowAgreesWithTheReferenceOverRandomCalls) {
  // Each round builds random fields, applies random writes to the buffer and the model alike, and
  // compares them. At the end a copy has to outlive changes to its source and the source itself.
  TGen gen(20261216);
  for (Integer round = 0; round < 80; ++round) {
    const std::string where = "round " + std::to_string(round);
    TSingleRowModel model;
    model.Reset(RandomFields(gen));
    TOwnedPtr<TNxParamRowBuffer> buffer(new TNxParamRowBuffer);
    for (const TRefField& f : model.fFields) AddField(*buffer, f);
    ASSERT_EQ(buffer->Structure()->RecordSize(), model.RecordSize()) << where;
    ASSERT_EQ(buffer->Structure()->HasBlobs(), model.HasBlobs()) << where;
    // Offsets follow one another without gaps.
    Integer offset = 0;
    for (Integer i = 0; i < Integer(model.fFields.size()); ++i) {
      // An integer followed by an Int64 and another field gives the offsets 0, 5 and 14.
      EXPECT_EQ(buffer->Structure()->Field(i).fFieldOffset, offset) << where;
      EXPECT_EQ(buffer->Structure()->Field(i).fBufferSize, RefSlotSize(model.fFields[size_t(i)])) << where;
      offset += RefSlotSize(model.fFields[size_t(i)]);
    }
    // Adding fields creates no record yet, and the getters below must answer all the same.
    EXPECT_TRUE(buffer->IsRowBufferNil());
    CheckAll(*buffer, model, where + " new");  // a new record: zeros, every field a value
    for (Integer step = 0; step < 20; ++step) {
      const Integer i = gen.Below(Integer(model.fFields.size()));
      const std::string at = where + " step " + std::to_string(step);
      if (gen.Chance(15))
        RandomMisfitWrite(gen, *buffer, model, i, at);
      else
        RandomWrite(gen, *buffer, model, i, at);
      // Just the field written to is compared at each step. A write that spilled into a neighbour
      // shows in the check of the whole row after the loop.
      CheckField(*buffer, model, i, at);
    }
    CheckAll(*buffer, model, where + " end");
    // A copy owns its blocks: changing the source leaves it alone.
    TOwnedPtr<TNxParamRowBuffer> copy(new TNxParamRowBuffer);
    copy->AssignFrom(buffer.get());
    // The copy takes over the structure too; equal checksums stand for equal fields.
    EXPECT_EQ(copy->Structure()->GetStructureCheckSum(), buffer->Structure()->GetStructureCheckSum());
    for (Integer i = 0; i < Integer(model.fFields.size()); ++i) {
      // RandomWrite changes the model it is given. A scratch copy takes those changes, so model
      // still holds the values from the moment of the copy.
      TSingleRowModel scratch = model;
      RandomWrite(gen, *buffer, scratch, i, where + " source");
    }
    // The source goes before the copy is read: a block shared by the two would be gone now.
    buffer.reset();
    CheckAll(*copy, model, where + " copy");
  }
}

TEST(RowBufferModel, HostileIndexesAreRefused) {
  TOwnedPtr<TNxParamRowBuffer> buffer(new TNxParamRowBuffer);
  AddField(*buffer, TRefField{u"A", dtInteger, 0});
  AddField(*buffer, TRefField{u"B", dtVarBytes, 0});
  // With two fields the valid indexes are 0 and 1, so 2 is the first one past the end. The
  // extremes show whether an index is checked before any arithmetic that could overflow.
  for (Integer index : {-1, 2, 3, kIntMin, kIntMax, kIntMax - 1}) {
    const std::vector<std::function<void()>> calls = {
        [&] { buffer->GetIntData(index); },         [&] { buffer->SetIntData(index, Integer(1)); },
        [&] { buffer->GetInt64DataN(index); },      [&] { buffer->GetFloatData(index); },
        [&] { buffer->GetStrDataN(index); },        [&] { buffer->SetStrData(index, u"x"); },
        [&] { buffer->GetBlobDataN(index); },       [&] { buffer->SetBlobData(index, TBytes{1}); },
        [&] { buffer->GetMemoDataN(index); },       [&] { buffer->GetDataAsStringN(index); },
        [&] { buffer->GetAllocatedSize(index); },   [&] { buffer->GetBoolData(index); },
    };
    // The calls capture index by reference, which holds because they run within the same pass of
    // the loop.
    for (size_t c = 0; c < calls.size(); ++c) EXPECT_TRUE(Refused(Attempt(calls[c]))) << index << " call " << c;
  }
  // A negative or huge blob size is refused, not copied.
  const Byte data[4] = {1, 2, 3, 4};
  EXPECT_TRUE(Refused(Attempt([&] { buffer->SetBlobData(1, data, -1); })));
  EXPECT_TRUE(Refused(Attempt([&] { buffer->SetBlobData(1, data, kIntMin); })));
  // After the refused sizes and indexes the blob is still empty, so none of those calls changed
  // it.
  EXPECT_EQ(buffer->GetBlobData(1), TBytes());
}

// The structure's own rules: the name lookup ignores only the case of A to Z, the text
// joins the names, the hash is the CRC-32 of names and kind codes.
uint32_t RefCrc32(const TBytes& ABytes) {
  // The usual CRC-32 done bit by bit: low bit first, starting from all ones and inverted at the
  // end.
  uint32_t crc = 0xFFFFFFFFu;
  for (Byte b : ABytes) {
    crc ^= b;
    // The mask 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
    // polynomial is applied just when a one is shifted out.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Letters outside A to Z must match exactly: id equals ID, but a Č and a č stay different. Strings
// of unequal length never match.
bool RefSameAsciiCase(const String& A, const String& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    char16_t a = A[i], b = B[i];
    if (a >= u'a' && a <= u'z') a = char16_t(a - 32);
    if (b >= u'a' && b <= u'z') b = char16_t(b - 32);
    if (a != b) return false;
  }
  return true;
}

TEST(RowBufferModel, StructureLookupTextAndHashAgreeWithTheReference) {
  TGen gen(7);
  static const char16_t* names[] = {u"id", u"ID", u"Id", u"čas", u"ČAS", u"Čas", u"ÚČET", u"účet",
                                    u"objid", u"OBJID", u"", u"X_ID", u"x_id", u"a\u0000b", u"\xD800"};
  for (Integer round = 0; round < 400; ++round) {
    TOwnedPtr<TNxRowBuffer> buffer(new TNxRowBuffer);
    std::vector<TRefField> fields;
    // No fields at all is a valid case: empty text, the hash of no bytes, and every lookup giving
    // -1.
    const Integer n = gen.Below(6);
    for (Integer i = 0; i < n; ++i) {
      TRefField f{String(names[gen.Below(15)]), gen.Kind(), 3};
      // Up to 35 characters, so some names pass the limit of 30 and get cut.
      if (gen.Chance(20)) f.fName = gen.Text(35);
      fields.push_back(f);
      AddField(*buffer, f);
    }
    TNxRowBufferStructure* s = buffer->Structure();
    String text, hashText;
    for (const TRefField& f : fields) {
      const String name = f.fName.substr(0, 30);
      // An empty name adds neither text nor separator: id, an empty name and X_ID give id;X_ID.
      // The hash still takes in the kind code of the unnamed field.
      if (!name.empty()) text += (text.empty() ? u"" : u";") + name;
      hashText += name + Dec(f.fKind);
    }
    EXPECT_TRUE(s->Text() == text) << round;
    // The hash runs over the UTF-16 units as bytes, low byte first, so the order here is part of
    // the format.
    TBytes utf16;
    for (char16_t c : hashText) {
      utf16.push_back(Byte(c & 0xFF));
      utf16.push_back(Byte(c >> 8));
    }
    const uint32_t crc = RefCrc32(utf16);
    String hash;
    // The four bytes of the sum are printed from the lowest up: 0x12345678 becomes 78563412.
    for (int b = 0; b < 4; ++b) hash += IntToHex(Integer((crc >> (8 * b)) & 0xFF), 2);
    EXPECT_TRUE(s->Hash() == hash) << round << " " << StringToUtf8(s->Hash()) << " " << StringToUtf8(hash);
    for (const char16_t* probe : names) {
      // Among fields of the same name the first one wins, so the search stops at the first match;
      // without a match the answer is -1.
      Integer want = -1;
      for (Integer i = 0; i < n && want < 0; ++i)
        if (RefSameAsciiCase(fields[size_t(i)].fName.substr(0, 30), probe)) want = i;
      EXPECT_EQ(s->FindField(probe), want) << round << " " << StringToUtf8(probe);
    }
  }
}

// ---------------------------------------------------------------------------
// Many rows: the capacity rule, the cursor and the rows against a list of row models.

TEST(MultiRowsBufferModel, RowsCursorAndCapacityAgreeWithTheReference) {
  TGen gen(4242);
  for (Integer round = 0; round < 10; ++round) {
    const std::string where = "round " + std::to_string(round);
    std::vector<TRefField> fields = RandomFields(gen);
    TOwnedPtr<TNxParamMultiRowsBuffer> rows(new TNxParamMultiRowsBuffer);
    for (const TRefField& f : fields) AddField(*rows, f);
    std::vector<TSingleRowModel> model;
    // capacity is the number of rows there is room for, current the cursor, and area tells whether
    // the rows have memory yet. The capacity reads as 100 even before there is an area.
    Integer capacity = 100, current = 0;
    bool area = false;
    const Integer steps = 60 + gen.Below(300);
    for (Integer step = 0; step < steps; ++step) {
      const std::string at = where + " step " + std::to_string(step);
      const Integer op = gen.Below(100);
      if (op < 45) {
        rows->NewRow();
        // A full buffer doubles, by at most 100000 rows at a time: 100, 200, 400. This compares
        // the count before the new row is added, and the cursor then stands on that row.
        if (Integer(model.size()) == capacity) capacity += std::min(capacity, Integer(100000));
        current = Integer(model.size());
        model.emplace_back().Reset(fields);
        area = true;
      } else if (op < 50) {
        rows->FirstRow();
        current = 0;
      } else if (op < 58) {
        TResult r = Attempt([&] { rows->NextRow(); });
        // Without an area there is nothing to move in, so NextRow asserts. With one the cursor
        // moves on without a limit, past the row count and even past the capacity.
        if (!area) {
          EXPECT_EQ(r.fOutcome, TOutcome::kAssertion) << at;
        } else {
          ++current;
        }
      } else if (op < 60) {
        // Drops the rows but keeps the area and its capacity, so the cursor can go on moving
        // through it.
        rows->ClearRowsData();
        model.clear();
        current = 0;
      } else if (op < 61) {
        // Also gives up the area and falls back to a capacity of 100. The fields stay, as later
        // rows are written with the same ones.
        rows->Clear();
        model.clear();
        current = 0;
        capacity = 100;
        area = false;
      } else if (op < 63) {
        // Three draws in ten give -1, 0 or 1, the others 1 to 150.
        const Integer count = gen.Chance(30) ? gen.Below(3) - 1 : 1 + gen.Below(150);
        TResult r = Attempt([&] { rows->GuessRowsCount(count); });
        // Room can be set for a positive count and while there are no rows; otherwise the call
        // asserts and the capacity stays. When accepted, the capacity is exactly the count, be it
        // above or below 100.
        if (count <= 0 || !model.empty()) {
          EXPECT_EQ(r.fOutcome, TOutcome::kAssertion) << at;
        } else {
          EXPECT_EQ(r.fOutcome, TOutcome::kValue) << at;
          capacity = count;
          current = 0;
          area = true;
        }
      } else if (current < Integer(model.size())) {
        const Integer i = gen.Below(Integer(fields.size()));
        RandomWrite(gen, *rows, model[size_t(current)], i, at);
        CheckField(*rows, model[size_t(current)], i, at);
      } else if (area && current >= capacity) {
        // Past the area: refused, never read or written outside it.
        EXPECT_TRUE(Refused(Attempt([&] { rows->GetIntData(0); }))) << at;
        EXPECT_TRUE(Refused(Attempt([&] { rows->SetFloatData(0, 1.0); }))) << at;
      }
      ASSERT_EQ(rows->RowCount(), Integer(model.size())) << at;
      ASSERT_EQ(rows->AvailableRows(), capacity) << at;
      // The cursor is compared once there is an area; before that the model makes no claim about
      // it.
      if (area) ASSERT_EQ(rows->CurrentRow(), current) << at;
    }
    // Each visits every row in order and leaves the cursor past the last.
    std::vector<Integer> seen;
    rows->Each([&](TNxCustomRowBuffer* ARow, Integer AIndex) {
      seen.push_back(AIndex);
      CheckAll(*ARow, model[size_t(AIndex)], where + " each " + std::to_string(AIndex));
    });
    ASSERT_EQ(seen.size(), model.size()) << where;
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], Integer(i)) << where;
    EXPECT_EQ(rows->CurrentRow(), Integer(model.size())) << where;
    // A copy holds the same rows and owns its blocks.
    TOwnedPtr<TNxParamMultiRowsBuffer> copy(new TNxParamMultiRowsBuffer);
    copy->AssignFrom(rows.get());
    // Copying must not move the cursor of the source, which Each left past the last row.
    EXPECT_EQ(rows->CurrentRow(), Integer(model.size())) << where;
    rows.reset();
    ASSERT_EQ(copy->RowCount(), Integer(model.size())) << where;
    // The copy's cursor is set to the start before the rows are compared; the loop then moves it
    // together with the index into the model.
    copy->FirstRow();
    for (size_t r = 0; r < model.size(); ++r, copy->NextRow()) CheckAll(*copy, model[r], where + " copy row " + std::to_string(r));
  }
}

TEST(MultiRowsBufferModel, HostileCountsAreRefusedWithoutAllocating) {
  TOwnedPtr<TNxMultiRowsBuffer> rows(new TNxMultiRowsBuffer);
  // 200 characters make a record of 2 * 200 + 5 = 405 bytes, the divisor used for the counts
  // below.
  AddField(*rows, TRefField{u"S", dtString, 200});
  for (Integer count : {0, -1, kIntMin}) EXPECT_EQ(Attempt([&] { rows->GuessRowsCount(count); }).fOutcome, TOutcome::kAssertion) << count;
  // More rows than any area can hold: a clear refusal, the buffer as it was.
  for (Integer count : {kIntMax, kIntMax / 405 + 1, kIntMax / 2}) {
    // kIntMax / 405 + 1 is 5302429 rows, which need 2147483745 bytes, just more than a 32-bit size
    // can hold. The multiplication has to be checked before it wraps around.
    TResult r = Attempt([&] { rows->GuessRowsCount(count); });
    // A failed allocation reported by the standard library is accepted as well as a refusal; the
    // two checks after it are what matter.
    EXPECT_TRUE(Refused(r) || r.fOutcome == TOutcome::kOther) << count;
    EXPECT_EQ(rows->AvailableRows(), 100) << count;
    EXPECT_EQ(rows->RowCount(), 0) << count;
  }
  rows->NewRow();
  rows->SetStrData(0, u"kept");
  EXPECT_EQ(rows->GetStrData(0), u"kept");
}

// A buffer loaded without rows has room for none; it still takes new rows.
TEST(MultiRowsBufferModel, ABufferLoadedEmptyTakesNewRows) {
  TOwnedPtr<TNxMultiRowsBuffer> source(new TNxMultiRowsBuffer);
  AddField(*source, TRefField{u"N", dtInteger, 0});
  AddField(*source, TRefField{u"B", dtVarBytes, 0});
  TBytes frame;
  {
    TIntfPtr<TNxWireWriter> writer(new TNxWireWriter([](const TBytes&) {}));
    source->NetSaveS(TIntfPtr<INxTCPWriter>(writer.get()));
    // Taken without Send, so the frame has the status and the items but no end tag. Loading reads
    // the items alone and does not miss it.
    frame = writer->Frame();
  }
  TOwnedPtr<TNxMultiRowsBuffer> loaded(new TNxMultiRowsBuffer);
  TIntfPtr<TNxWireReader> reader = TNxWireReader::OverFrame(frame);
  reader->BeginRead();
  loaded->NetLoad(TIntfPtr<INxTCPReader>(reader.get()));
  EXPECT_EQ(loaded->RowCount(), 0);
  for (Integer i = 0; i < 5; ++i) {
    // With room for 0 rows, doubling would stay at 0, so growth needs a start of its own here.
    loaded->NewRow();
    loaded->SetIntData(0, i);
    // Row i holds i bytes of the value i, so the first row has an empty blob and a mixed-up row
    // shows in both length and content.
    loaded->SetBlobData(1, TBytes(size_t(i), Byte(i)));
  }
  ASSERT_EQ(loaded->RowCount(), 5);
  loaded->FirstRow();
  for (Integer i = 0; i < 5; ++i, loaded->NextRow()) {
    EXPECT_EQ(loaded->GetIntData(0), i);
    EXPECT_EQ(loaded->GetBlobData(1), TBytes(size_t(i), Byte(i)));
  }
}

// ---------------------------------------------------------------------------
// The input buffer: one field per call, sized for its value, the area by its rule.

TEST(InputRowBufferModel, FieldsSizesAreaAndValuesAgreeWithTheReference) {
  TGen gen(99);
  for (Integer round = 0; round < 40; ++round) {
    const std::string where = "round " + std::to_string(round);
    TOwnedPtr<TNxInputRowBuffer> input(new TNxInputRowBuffer);
    TSingleRowModel model;
    // The expected size of the memory behind the record, which grows in larger steps than the
    // record itself.
    NativeInt dataSize = 0;
    const Integer n = 1 + gen.Below(40);
    for (Integer i = 0; i < n; ++i) {
      const std::string at = where + " field " + std::to_string(i);
      const String name = gen.Name(i);
      const bool useN = gen.Chance(50);
      const bool null = useN && gen.Chance(40);
      TRefField f{name, dtInteger, 0};
      TRefValue v;
      v.fNull = null;
      Integer index = -1;
      switch (gen.Below(9)) {
        case 0: {
          v.fInt = gen.Int();
          // One call adds the field, stores its value and returns its index. The N form with a
          // null still stores the value it carries.
          index = useN ? input->NewIntDataN(name, TMaybe<Integer>(null, v.fInt)) : input->NewIntData(name, v.fInt);
          break;
        }
        case 1: {
          f.fKind = dtInt64;
          v.fInt64 = gen.Int64Value();
          index = useN ? input->NewInt64DataN(name, TMaybe<Int64>(null, v.fInt64)) : input->NewInt64Data(name, v.fInt64);
          break;
        }
        case 2: {
          static const TNxDataType kinds[] = {dtFloat, dtDate, dtTime, dtDateTime};
          f.fKind = kinds[gen.Below(4)];
          v.fFloat = gen.Float();
          index = useN ? input->NewFloatDataN(name, TMaybe<double>(null, v.fFloat), f.fKind) : input->NewFloatData(name, v.fFloat, f.fKind);
          break;
        }
        case 3: {
          f.fKind = dtString;
          // One string in ten may have up to 300 characters, so a single slot can take 605 bytes
          // and the record outgrows its area in some rounds.
          v.fStr = gen.Text(gen.Chance(10) ? 300 : 12);
          // The capacity is the length of the value itself, so an empty string asks for none and,
          // outside the id rule, leaves a slot of 5 bytes.
          f.fChars = Integer(v.fStr.size());
          index = useN ? input->NewStrDataN(name, TMaybe<String>(null, v.fStr)) : input->NewStrData(name, v.fStr);
          break;
        }
        case 4: {
          f.fKind = dtString;
          // One character, A or N, so the slot is 7 bytes unless the name makes it an id field.
          f.fChars = 1;
          const bool x = gen.Chance(50);
          v.fStr = x ? u"A" : u"N";
          index = useN ? input->NewBoolDataN(name, TMaybe<bool>(null, x)) : input->NewBoolData(name, x);
          break;
        }
        case 5: {
          f.fKind = dtString;
          // A GUID is stored as its packed text with room for 26 characters, a slot of 57 bytes.
          f.fChars = 26;
          TGUID g{};
          g.D1 = uint32_t(gen.Int());
          g.D4[7] = Byte(gen.Below(256));
          v.fStr = ZUDGuid::Pack(g);
          index = useN ? input->NewGuidDataN(name, TMaybe<TGUID>(null, g)) : input->NewGuidData(name, g);
          break;
        }
        case 6: {
          f.fKind = dtVarBytes;
          // Even 3000 bytes add just 13 to the record, since the content lies in a block.
          v.fBytes = gen.Bytes(gen.Chance(10) ? 3000 : 20);
          index = useN ? input->NewBlobDataN(name, TMaybe<TBytes>(null, v.fBytes)) : input->NewBlobData(name, v.fBytes);
          break;
        }
        default: {
          f.fKind = dtMemo;
          v.fStr = gen.Text(30);
          index = useN ? input->NewMemoDataN(name, TMaybe<String>(null, v.fStr)) : input->NewMemoData(name, v.fStr);
          break;
        }
      }
      // Fields are appended in order, and a name that is already there gets a new field all the
      // same.
      ASSERT_EQ(index, i) << at;
      model.fFields.push_back(f);
      model.fValues.push_back(v);
      const Integer need = model.RecordSize();
      // The first area has 1024 bytes, or more if the first record needs it. Later a record that
      // no longer fits gets twice its own size: one of 1100 bytes moves the area from 1024 to
      // 2200.
      if (dataSize < need) dataSize = dataSize == 0 ? std::max(need, Integer(1024)) : 2 * NativeInt(need);
      ASSERT_EQ(input->Structure()->RecordSize(), need) << at;
      ASSERT_EQ(input->DataSize(), dataSize) << at;
      ASSERT_EQ(input->Structure()->Field(i).fBufferSize, RefSlotSize(f)) << at;
      ASSERT_EQ(input->Structure()->Field(i).fDataType, f.fKind) << at;
    }
    CheckAll(*input, model, where);
    // Assign: the same fields, values and null flags; the float kinds become dtFloat.
    TOwnedPtr<TNxInputRowBuffer> copy(new TNxInputRowBuffer);
    // A field the copy had before, which Assign has to remove; otherwise the field count below
    // would be one too high.
    copy->NewIntData(u"OLD", 1);
    copy->Assign(input.get());
    // The model follows the change of kind. The slot stays 9 bytes, but the row now has a text
    // where a date or time field had none.
    for (TRefField& f : model.fFields)
      if (IsFloatKind(f.fKind)) f.fKind = dtFloat;
    ASSERT_EQ(copy->Structure()->FieldCount(), n) << where;
    for (Integer i = 0; i < n; ++i) EXPECT_EQ(copy->Structure()->Field(i).fDataType, model.fFields[size_t(i)].fKind) << where;
    input.reset();
    CheckAll(*copy, model, where + " assigned");
  }
}

// ---------------------------------------------------------------------------
// The batch buffer: rows from parameter lists, strings of any length in blocks.

TEST(BatchRowsBufferModel, RowsFromParametersAgreeWithTheReference) {
  TGen gen(512);
  for (Integer round = 0; round < 40; ++round) {
    const std::string where = "round " + std::to_string(round);
    static const TNxDataType kinds[] = {dtString, dtInteger, dtBoolean, dtFloat, dtDate, dtTime,
                                        dtDateTime, dtVarBytes, dtMemo, dtInt64};
    std::vector<TNxDataType> types;
    const Integer n = 1 + gen.Below(7);
    for (Integer i = 0; i < n; ++i) types.push_back(kinds[gen.Below(10)]);
    TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
    // The parameters are created once and refilled for each row, so a row must take over their
    // values and not refer to them.
    for (Integer i = 0; i < n; ++i) params->NewFromDataType(types[size_t(i)], u"P" + Dec(i));
    TOwnedPtr<TNxBatchRowsBuffer> batch(new TNxBatchRowsBuffer);
    std::vector<std::vector<TRefValue>> rows;
    std::vector<Integer> maxStr(size_t(n), 0);
    const Integer count = gen.Below(250);
    for (Integer r = 0; r < count; ++r) {
      std::vector<TRefValue> row = std::vector<TRefValue>(size_t(n));
      for (Integer i = 0; i < n; ++i) {
        TNxParameter* p = params->Params(i);
        TRefValue& v = row[size_t(i)];
        switch (types[size_t(i)]) {
          case dtString:
            p->SetAsString(gen.Text(gen.Chance(5) ? 1000 : 8));
            // Read back from the parameter, so the model holds the text as the parameter gives it
            // out.
            v.fStr = p->GetAsString();
            // The longest value of the column over all rows, in bytes and not characters.
            maxStr[size_t(i)] = std::max(maxStr[size_t(i)], Integer(v.fStr.size() * 2));
            break;
          case dtBoolean:
            p->SetAsBoolean(gen.Chance(50));
            // A boolean arrives in the row as the text its parameter gives for it, so it counts
            // towards the string sizes too.
            v.fStr = p->GetAsString();
            maxStr[size_t(i)] = std::max(maxStr[size_t(i)], Integer(v.fStr.size() * 2));
            break;
          case dtInteger:
            v.fInt = gen.Int();
            p->SetAsInteger(v.fInt);
            break;
          case dtInt64:
            v.fInt64 = gen.Int64Value();
            p->SetAsInt64(v.fInt64);
            break;
          case dtVarBytes:
            v.fBytes = gen.Bytes(30);
            p->SetAsBytes(v.fBytes);
            break;
          case dtMemo:
            p->SetAsString(gen.Text(30));
            v.fStr = p->GetAsString();
            break;
          default: {
            // Cuts the number to a multiple of 0.25: -2.9 becomes -2.75. Infinity and NaN pass
            // through unchanged.
            const double x = std::trunc(gen.Float() * 4) / 4;
            if (types[size_t(i)] == dtFloat) p->SetAsFloat(x); else p->SetAsDateTime(x);
            v.fFloat = p->GetAsFloat();
            break;
          }
        }
      }
      batch->NewRowFromParameters(params.get());
      rows.push_back(row);
    }
    ASSERT_EQ(batch->RowCount(), count) << where;
    // The columns are created along with the first row, so with no rows there is nothing further
    // to compare.
    if (count == 0) continue;
    std::vector<TRefField> fields;
    for (Integer i = 0; i < n; ++i) {
      const TNxDataType t = types[size_t(i)];
      // Columns know fewer kinds than parameters: a boolean becomes a string, and the date and
      // time kinds become dtFloat.
      const TNxDataType kind = t == dtBoolean ? dtString : (t == dtDate || t == dtTime || t == dtDateTime) ? dtFloat : t;
      fields.push_back(TRefField{u"P" + Dec(i), kind, 0});
      // A Boolean column has room for 12 characters; other strings lie in their block.
      const Integer slot = t == dtBoolean ? 29 : kind == dtString || kind == dtVarBytes || kind == dtMemo ? 13 : kind == dtInteger ? 5 : 9;
      // 29 is 2 * 12 + 5. Another string column takes 13 bytes like a blob, whatever the length of
      // its values, and so a row of 1000 characters needs no wider record.
      EXPECT_EQ(batch->Structure()->Field(i).fBufferSize, slot) << where;
      EXPECT_EQ(batch->Structure()->Field(i).fDataType, kind) << where;
    }
    batch->FirstRow();
    for (Integer r = 0; r < count; ++r, batch->NextRow()) {
      for (Integer i = 0; i < n; ++i) {
        const TRefValue& v = rows[size_t(r)][size_t(i)];
        const std::string at = where + " row " + std::to_string(r) + " field " + std::to_string(i);
        switch (fields[size_t(i)].fKind) {
          // The string getter is the same as for other buffers, although the text is fetched from
          // its block here.
          case dtString: EXPECT_TRUE(batch->GetStrData(i) == v.fStr) << at; break;
          case dtMemo: EXPECT_TRUE(batch->GetMemoData(i) == v.fStr) << at; break;
          case dtInteger: EXPECT_EQ(batch->GetIntData(i), v.fInt) << at; break;
          case dtInt64: EXPECT_EQ(batch->GetInt64Data(i), v.fInt64) << at; break;
          case dtVarBytes: EXPECT_TRUE(batch->GetBlobData(i) == v.fBytes) << at; break;
          default: {
            const double got = batch->GetFloatData(i);
            EXPECT_TRUE(got == v.fFloat || (std::isnan(got) && std::isnan(v.fFloat))) << at;
          }
        }
      }
    }
    // The sizes are worked out on request from the rows. A boolean column gets one as well, its
    // kind being dtString; columns of other kinds stay at 0.
    batch->UpdateMaxStrSize();
    for (Integer i = 0; i < n; ++i)
      EXPECT_EQ(batch->Structure()->Field(i).MaxStrSize, fields[size_t(i)].fKind == dtString ? maxStr[size_t(i)] : 0) << where;
    // The reading loop left the cursor past the last row, and working out the sizes must end with
    // it there too.
    EXPECT_EQ(batch->CurrentRow(), count) << where;
  }
}

// Sizes at the edge of 32 bits: a string capacity or a record that does not fit is
// refused, never wrapped around.
TEST(RowBufferModel, SizesBeyondThirtyTwoBitsAreRefused) {
  TNxRowBufferField f;
  f.Init(u"S", dtString, kIntMax / 2 - 2);  // 2n + 5 = 2147483647: the largest slot
  EXPECT_EQ(f.fBufferSize, kIntMax);
  // One character more would need 2 * 1073741822 + 5 = 2147483649 bytes. Negative sizes need a
  // check of their own: -1 would come out as a harmless looking slot of 3 bytes.
  for (Integer size : {kIntMax / 2 - 1, kIntMax / 2, kIntMax, -1, -2, kIntMin})
    EXPECT_EQ(Attempt([&] { f.Init(u"S", dtString, size); }).fOutcome, TOutcome::kAssertion) << size;

  TOwnedPtr<TNxRowBuffer> buffer(new TNxRowBuffer);
  TNxRowBufferStructure* s = buffer->Structure();
  // Just sizes are worked on here. No value is read or written, so no record of 2 GB is ever asked
  // for.
  s->BeginUpdate();
  s->AddNewField()->Init(u"A", dtString, kIntMax / 2 - 2);
  s->IncRecordSize(kIntMax);
  PNxRowBufferField second = s->AddNewField();
  second->Init(u"B", dtString, 10);
  // The record is already at 2147483647 bytes and B adds 25. Both ways to the total have to notice
  // this: adding one field, and summing up all of them.
  EXPECT_EQ(Attempt([&] { s->IncRecordSize(second->fBufferSize); }).fOutcome, TOutcome::kAssertion);
  EXPECT_EQ(Attempt([&] { s->CalculateRecordSize(); }).fOutcome, TOutcome::kAssertion);
  s->EndUpdate();
}

// Copying a single row into the current row of a buffer of another structure reads no
// byte past the source's record and takes no reference from bytes that hold none.
TEST(MultiRowsBufferModel, AssignFromASingleRowOfAnotherStructureStaysInside) {
  TOwnedPtr<TNxRowBuffer> small(new TNxRowBuffer);
  AddField(*small, TRefField{u"N", dtInteger, 0});
  // Fills the four value bytes with 0xFF, so anything that took them for a block reference would
  // get a wild one.
  small->SetIntData(0, -1);
  TOwnedPtr<TNxMultiRowsBuffer> rows(new TNxMultiRowsBuffer);
  AddField(*rows, TRefField{u"S", dtString, 40});
  AddField(*rows, TRefField{u"B", dtVarBytes, 0});
  AddField(*rows, TRefField{u"M", dtMemo, 0});
  rows->NewRow();
  rows->SetBlobData(1, TBytes{1, 2, 3});
  // The source record has 5 bytes, the target row 85 + 13 + 13 = 111. Copying by the target's size
  // would read 106 bytes too many. Either a copy or a refusal is accepted.
  TResult r = Attempt([&] { rows->AssignFrom(small.get()); });
  EXPECT_TRUE(r.fOutcome == TOutcome::kValue || Refused(r));
  // Whatever was taken, every value reads without touching memory outside the buffer.
  (void)Attempt([&] { rows->GetBlobData(1); });
  (void)Attempt([&] { rows->GetMemoData(2); });
  (void)Attempt([&] { rows->GetStrData(0); });

  // The other way: a large single row into a buffer without a current row.
  TOwnedPtr<TNxRowBuffer> large(new TNxRowBuffer);
  AddField(*large, TRefField{u"S", dtString, 40});
  AddField(*large, TRefField{u"B", dtVarBytes, 0});
  AddField(*large, TRefField{u"M", dtMemo, 0});
  large->SetBlobData(1, TBytes{9, 9});
  TOwnedPtr<TNxMultiRowsBuffer> empty(new TNxMultiRowsBuffer);
  AddField(*empty, TRefField{u"S", dtString, 40});
  AddField(*empty, TRefField{u"B", dtVarBytes, 0});
  AddField(*empty, TRefField{u"M", dtMemo, 0});
  // The target has the same fields but no row yet, so there may be no place to copy to; again both
  // outcomes are accepted.
  r = Attempt([&] { empty->AssignFrom(large.get()); });
  EXPECT_TRUE(r.fOutcome == TOutcome::kValue || Refused(r));
  // A buffer of the plain base class is no row buffer that can be copied from.
  TOwnedPtr<TNxCustomRowBuffer> custom(new TNxCustomRowBuffer);
  AddField(*custom, TRefField{u"N", dtInteger, 0});
  custom->SetIntData(0, 1);
  EXPECT_EQ(Attempt([&] { rows->AssignFrom(custom.get()); }).fOutcome, TOutcome::kAssertion);
}

// Batch rows: more parameters than fields, or parameters of a kind no column takes, are
// refused without writing outside the row.
TEST(BatchRowsBufferModel, ParameterListsThatDoNotFitAreRefused) {
  TOwnedPtr<TNxParameters> one = NxCreateOwned<TNxParameters>();
  one->NewFromDataType(dtString, u"NAME")->SetAsString(u"a");
  TOwnedPtr<TNxBatchRowsBuffer> batch(new TNxBatchRowsBuffer);
  // The first row fixes the structure: one string column called NAME.
  batch->NewRowFromParameters(one.get());
  TOwnedPtr<TNxParameters> more = NxCreateOwned<TNxParameters>();
  more->NewFromDataType(dtString, u"name")->SetAsString(u"b");  // the name ignores case
  more->NewFromDataType(dtInteger, u"QTY")->SetAsInteger(1);
  // The first parameter finds its column, the second has none and must not be written behind the
  // end of the row.
  EXPECT_TRUE(Refused(Attempt([&] { batch->FillFromParameters(more.get()); })));
  for (TNxDataType t : {dtCurrency, dtGuid, dtList}) {
    TOwnedPtr<TNxParameters> odd = NxCreateOwned<TNxParameters>();
    odd->NewFromDataType(t, u"X");
    TOwnedPtr<TNxBatchRowsBuffer> other(new TNxBatchRowsBuffer);
    // The kind is refused while the columns are being made, before any value is looked at.
    EXPECT_EQ(Attempt([&] { other->CreateStructure(odd.get()); }).fOutcome, TOutcome::kAssertion) << int(t);
    TOwnedPtr<TNxInputRowBuffer> input(new TNxInputRowBuffer);
    EXPECT_EQ(Attempt([&] { input->NewFromParam(odd->Params(0)); }).fOutcome, TOutcome::kAssertion) << int(t);
  }
  TOwnedPtr<TNxInputRowBuffer> input(new TNxInputRowBuffer);
  input->NewIntData(u"N", 1);
  // The input buffer does not offer this way of saving, and the assertion has to say so and not
  // fail for some other reason.
  EXPECT_TRUE(RaisesNotSupported([&] { input->NetSave(TIntfPtr<INxTCPWriter>(new TNxWireWriter([](const TBytes&) {}))); }));
}

// The stream forms of blobs and memos: a stream is taken whole from position 0 wherever it
// stands, and a stream read into holds exactly the block, positioned after it.
TEST(RowBufferModel, StreamFormsTakeAndGiveWholeBlocks) {
  TOwnedPtr<TNxRowBuffer> buffer(new TNxRowBuffer);
  AddField(*buffer, TRefField{u"RAW", dtVarBytes, 0});
  AddField(*buffer, TRefField{u"NOTE", dtMemo, 0});
  EXPECT_EQ(buffer->GetDataSize(), 26);  // no record yet: the record size alone
  // Odd lengths are included because a memo is made of 2-byte units, yet its stream form must
  // return every byte. The empty case covers a block that does not exist.
  const std::vector<TBytes> cases = {TBytes{}, TBytes{0}, TBytes{1, 2, 3}, TBytes(5000, 0xAB)};
  for (size_t c = 0; c < cases.size(); ++c) {
    const TBytes& bytes = cases[c];
    for (Integer field : {0, 1}) {
      TMemoryStream in;
      if (!bytes.empty()) in.WriteBuffer(bytes.data(), NativeInt(bytes.size()));  // left at its end
      if (field == 0) buffer->SetBlobData(0, &in); else buffer->SetMemoData(1, &in);
      TMemoryStream out;
      // 21 bytes of older content, longer than the small cases: if the stream were not cut to the
      // block, its size would show it.
      out.WriteBuffer("left over from before", 21);
      if (field == 0) buffer->GetBlobData(0, &out); else buffer->GetMemoData(1, &out);
      EXPECT_EQ(out.Size(), NativeInt(bytes.size())) << c << " field " << field;
      EXPECT_EQ(out.Position(), NativeInt(bytes.size())) << c << " field " << field;
      TBytes back(bytes.size());
      // The getter leaves the stream at its end, so it has to be rewound before reading back.
      out.SetPosition(0);
      if (!back.empty()) out.ReadBuffer(back.data(), NativeInt(back.size()));
      EXPECT_TRUE(back == bytes) << c << " field " << field;
      // 12 is the blob or memo slot of 13 bytes without the null flag.
      EXPECT_EQ(buffer->GetAllocatedSize(field), 12 + Integer(bytes.size())) << c;
    }
    const Byte* own = nullptr;
    EXPECT_EQ(buffer->GetBlobData(0, own), Integer(bytes.size()));
    EXPECT_EQ(own == nullptr, bytes.empty()) << c;
    // The memo's text is its bytes as UTF-16LE; an odd last byte reads without harm.
    EXPECT_EQ(buffer->GetMemoData(1).size(), bytes.size() / 2) << c;
  }
}

// Saves the buffer into a frame of status byte and items. Send is not called, so the end tag is
// absent and LoadFrame must not ask for it.
TBytes FrameOf(TNxCustomRowBuffer& ABuffer) {
  TIntfPtr<TNxWireWriter> writer(new TNxWireWriter([](const TBytes&) {}));
  ABuffer.NetSaveS(TIntfPtr<INxTCPWriter>(writer.get()));
  return writer->Frame();
}

// Fills a buffer from such a frame. ABuffer can be empty, as its fields come from the frame as
// well; BeginRead has to come first to pass the status.
void LoadFrame(TNxCustomRowBuffer& ABuffer, const TBytes& AFrame) {
  TIntfPtr<TNxWireReader> reader = TNxWireReader::OverFrame(AFrame);
  reader->BeginRead();
  ABuffer.NetLoad(TIntfPtr<INxTCPReader>(reader.get()));
}

// Only the byte "A" marks a null: "N", the 0 of a zeroed record, a lower-case "a" and
// every other byte mean a value. The flag travels in the record's bytes.
TEST(RowBufferModel, OnlyTheByteAMarksANull) {
  TOwnedPtr<TNxRowBuffer> buffer(new TNxRowBuffer);
  AddField(*buffer, TRefField{u"N", dtInteger, 0});
  // Four different bytes, so the record can be recognised inside the frame.
  buffer->SetIntData(0, 0x7A5A3A1A);
  const TBytes frame = FrameOf(*buffer);
  const TBytes record{0x1A, 0x3A, 0x5A, 0x7A, 'N'};
  // Looks for the record by its content, low byte of the integer first and then the flag. The test
  // thus needs no knowledge of what the frame holds before it.
  const auto at = std::search(frame.begin(), frame.end(), record.begin(), record.end());
  ASSERT_NE(at, frame.end());
  for (Byte flag : {Byte('A'), Byte('N'), Byte('a'), Byte(0), Byte(0xFF), Byte('n')}) {
    TBytes patched = frame;
    // The flag follows the 4 bytes of the integer, so it stands at offset 4 from the start of the
    // record.
    patched[size_t(at - frame.begin()) + 4] = flag;
    TOwnedPtr<TNxRowBuffer> loaded(new TNxRowBuffer);
    LoadFrame(*loaded, patched);
    EXPECT_EQ(loaded->GetIntDataN(0).fIsJust, flag != 'A') << int(flag);
    EXPECT_EQ(loaded->GetIntData(0), 0x7A5A3A1A) << int(flag);  // the plain getter ignores the flag
    EXPECT_EQ(loaded->GetDataAsStringN(0).fIsJust, flag != 'A') << int(flag);
    EXPECT_EQ(loaded->GetFloatDataN(0).fIsJust, flag != 'A') << int(flag);  // conversions keep it
  }
}

// A row into parameters: by the parameter's type, through the plain getters (a null
// travels as its stored value); a type no field kind serves is refused.
TEST(RowBufferModel, RowIntoParametersByTheParametersType) {
  TOwnedPtr<TNxParamRowBuffer> buffer(new TNxParamRowBuffer);
  AddField(*buffer, TRefField{u"N", dtInteger, 0});
  AddField(*buffer, TRefField{u"F", dtFloat, 0});
  AddField(*buffer, TRefField{u"B", dtInt64, 0});
  // Null, but with a value stored beside it, which must be what arrives in the parameter.
  buffer->SetIntDataN(0, TMaybe<Integer>(true, kIntMin));
  buffer->SetFloatData(1, -2.9);
  buffer->SetIntData(2, kInt64Min);
  TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
  TNxParameter* asInt = params->NewFromDataType(dtInteger, u"X");
  buffer->GetParamData(0, asInt);
  EXPECT_EQ(asInt->GetAsInteger(), kIntMin);
  buffer->GetParamData(1, asInt);  // a float into an integer parameter: truncated
  EXPECT_EQ(asInt->GetAsInteger(), -2);
  TNxParameter* asDate = params->NewFromDataType(dtDateTime, u"D");
  buffer->GetParamData(0, asDate);
  // A double holds every 32-bit integer exactly, so the comparison needs no tolerance.
  EXPECT_EQ(asDate->GetAsFloat(), double(kIntMin));
  TNxParameter* asBig = params->NewFromDataType(dtInt64, u"I");
  buffer->GetParamData(2, asBig);
  EXPECT_EQ(asBig->GetAsInt64(), kInt64Min);
  // The parameter asks for an Integer, so the range check of GetIntData decides, and the smallest
  // Int64 does not pass it.
  EXPECT_EQ(Attempt([&] { buffer->GetParamData(2, asInt); }).fOutcome, TOutcome::kNxError);  // too large
  for (TNxDataType t : {dtBoolean, dtCurrency, dtGuid}) {
    TNxParameter* other = params->NewFromDataType(t, u"O");
    EXPECT_EQ(Attempt([&] { buffer->GetParamData(0, other); }).fOutcome, TOutcome::kAssertion) << int(t);
  }
  // A missing parameter and a missing buffer both end in an assertion and are not dereferenced.
  EXPECT_EQ(Attempt([&] { buffer->GetParamData(0, nullptr); }).fOutcome, TOutcome::kAssertion);
  EXPECT_EQ(Attempt([&] { CFxBufferFunc::GetParam(nullptr, 0, asInt); }).fOutcome, TOutcome::kAssertion);
}

// The server appends columns to a copy of an action's parameters while UpdateHack is set:
// the values already there stay, and the new columns take values of any size.
TEST(InputRowBufferModel, ColumnsAppendedUnderUpdateHackKeepTheValues) {
  TOwnedPtr<TNxInputRowBuffer> input(new TNxInputRowBuffer);
  input->NewIntData(u"QTY", 5);
  input->NewStrData(u"NAME", u"Peter");
  TOwnedPtr<TNxInputRowBuffer> copy(new TNxInputRowBuffer);
  copy->AssignFrom(input.get());
  // The record has 5 + 15 = 20 bytes, but its area is the starting 1024.
  EXPECT_EQ(copy->DataSize(), 1024);
  // Set around the addition alone and cleared before the values are read. It covers the
  // BeginUpdate and EndUpdate inside AddField, on a structure that already has a record with
  // values.
  copy->Structure()->UpdateHack = true;
  AddField(*copy, TRefField{u"LONG", dtString, 600});
  copy->Structure()->UpdateHack = false;
  EXPECT_EQ(copy->GetIntData(0), 5);
  EXPECT_EQ(copy->GetStrData(1), u"Peter");
  // Fills the new column to its last character. Its 1205 bytes bring the record to 1225, more than
  // the 1024 of the area, so the area has to grow and carry the old values along.
  copy->SetStrData(2, String(600, u'ž'));
  EXPECT_EQ(copy->GetStrData(2), String(600, u'ž'));
  EXPECT_GE(copy->DataSize(), copy->Structure()->RecordSize());
  EXPECT_EQ(copy->GetIntData(0), 5);
  EXPECT_EQ(input->Structure()->FieldCount(), 2);  // the original keeps its own structure
}

// Rows past the row count that once held blocks: the cursor may stand there, and what is
// read there is no freed block.
TEST(MultiRowsBufferModel, RowsPastTheCountHoldNoFreedBlocks) {
  TOwnedPtr<TNxMultiRowsBuffer> rows(new TNxMultiRowsBuffer);
  AddField(*rows, TRefField{u"B", dtVarBytes, 0});
  AddField(*rows, TRefField{u"M", dtMemo, 0});
  for (Integer i = 0; i < 3; ++i) {
    rows->NewRow();
    // Blocks of different lengths and contents in three rows, so that there is something to
    // release.
    rows->SetBlobData(0, TBytes(size_t(10 + i), Byte(i)));
    rows->SetMemoData(1, String(size_t(5 + i), u'm'));
  }
  // Releases the blocks and sets the count to 0 but keeps the area, so the old rows can still be
  // reached with the cursor.
  rows->ClearRowsData();
  EXPECT_EQ(rows->RowCount(), 0);
  std::vector<Integer> seen;
  rows->Each([&](TNxCustomRowBuffer*) { seen.push_back(0); });
  EXPECT_TRUE(seen.empty());
  // Visits the three former rows. Either a refusal or a value is accepted, as long as nothing
  // touches a released block.
  for (Integer i = 0; i < 3; ++i, rows->NextRow()) {
    const TResult blob = Attempt([&] { rows->GetBlobData(0); });
    const TResult memo = Attempt([&] { rows->GetMemoData(1); });
    EXPECT_TRUE(blob.fOutcome == TOutcome::kValue || Refused(blob)) << i;
    EXPECT_TRUE(memo.fOutcome == TOutcome::kValue || Refused(memo)) << i;
  }
  (void)rows->GetDataSize();
  rows->FirstRow();
  // Takes the first former row into use again, and it must start out empty and not with what it
  // held before.
  rows->NewRow();
  EXPECT_EQ(rows->GetBlobData(0), TBytes());
  EXPECT_EQ(rows->GetMemoData(1), u"");
}

}  // namespace
}  // namespace nx_row_buffer_model
