/*
 * Packs values into byte frames for the backend exchange and unpacks them again. A frame is a
 * status byte, the items and an end tag; the writer gathers it in fFrame and Send passes it to a
 * callback, while the reader's BeginRead fetches one from its own callback. Plain items carry no
 * type mark, so they must be read in the order and with the types they were written; only variants
 * carry a tag. A failure frame holds just a status and a message, which the reader throws at the
 * first attempt to read an item.
 */
#include "base/lib/Core/backend/commands/iTCPComm.h"

#include <array>

#include <cstring>
#include <limits>

#include "base/lib/Core/backend/commands/Backend.Types.h"
#include "base/lib/Core/data/uParams.h"
#include "platform/runtime/OwnedPtr.h"

using namespace nx_wire;

namespace {

// Neither helper returns, which is why ReadVariant can end its default case without a value.
[[noreturn]] void RaiseShortFrame() { throw ETCPError(u"The backend exchange ends before its items do."); }
[[noreturn]] void RaiseBadItem(const String& AWhat) {
  throw ETCPError(u"The backend exchange holds a bad item: " + AWhat + u".");
}

// An array's bounds are 32-bit numbers: its high bound (the low bound plus the count less
// one) must be one as well.
void CheckArrayBounds(Integer ALow, size_t ACount) {
  // Computed in 64 bits so that the sum cannot wrap: low bound 2147483647 with two items gives
  // 2147483648 and is refused. An empty array at low bound 0 has high bound -1 and passes.
  const int64_t high = int64_t(ALow) + int64_t(ACount) - 1;
  if (high > INT32_MAX || high < int64_t(INT32_MIN)) RaiseBadItem(u"an array whose bounds do not fit 32 bits");
}

template <class T>
void AppendLE(TBytes& AOut, T AValue) {
  static_assert(std::is_integral_v<T>);
  using U = std::make_unsigned_t<T>;
  // Shifting the unsigned form gives the two's complement bytes of negative numbers too: an
  // int16_t of -2 becomes FE FF.
  const U v = static_cast<U>(AValue);
  for (size_t i = 0; i < sizeof(T); ++i) AOut.push_back(static_cast<Byte>(v >> (8 * i)));
}

// The little-endian bytes of a number, without a buffer on the heap.
template <class T>
std::array<Byte, sizeof(T)> LEBytes(T AValue) {
  static_assert(std::is_integral_v<T>);
  using U = std::make_unsigned_t<T>;
  const U v = static_cast<U>(AValue);
  std::array<Byte, sizeof(T)> b;
  for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<Byte>(v >> (8 * i));
  return b;
}

template <class T>
T FromLE(const Byte* AData) {
  using U = std::make_unsigned_t<T>;
  U v = 0;
  // Each byte is widened before the shift, because a plain Byte would be promoted only to int and
  // could not be shifted by 32 or more. FE FF read as int16_t gives 0xFFFE, that is -2.
  for (size_t i = 0; i < sizeof(T); ++i) v = static_cast<U>(v | (static_cast<U>(AData[i]) << (8 * i)));
  return static_cast<T>(v);
}

template <class F, class I>
I BitsOf(F AValue) {
  static_assert(sizeof(F) == sizeof(I));
  I bits;
  // Copies the bit pattern instead of converting the value: 1.0 as a double becomes
  // 0x3FF0000000000000. FloatOf is the reverse.
  std::memcpy(&bits, &AValue, sizeof bits);
  return bits;
}

template <class F, class I>
F FloatOf(I ABits) {
  F value;
  std::memcpy(&value, &ABits, sizeof value);
  return value;
}

// The caller fills only the payload field that belongs to AType; the type itself is set here, on a
// copy.
Variant VariantOf(TVarType AType, const TVarData& AValue) {
  TVarData d = AValue;
  d.VType = AType;
  d.Reserved1 = d.Reserved2 = d.Reserved3 = 0;
  d.VPointer2 = nullptr;
  return Variant::FromVarData(d);
}

}  // namespace

// ---------------------------------------------------------------------------
// TNxWireWriter

TNxWireWriter::TNxWireWriter(TProcRef<TBytes> ASend) : fSend(std::move(ASend)) { BeginWrite(); }

// Clears the closed flag, which makes Extend throw, and puts the status byte first, so that a new
// frame starts out as an ordinary one.
void TNxWireWriter::BeginWrite() {
  fFrame.clear();
  fClosed = false;
  PutByte(StatusOrdinary);
}

void TNxWireWriter::EndWrite() {
  // Lets a caller close the exchange itself before Send, which would otherwise add a second end
  // tag.
  if (fClosed) return;
  PutByte(EndTag);
  fClosed = true;
}

void TNxWireWriter::Send() {
  EndWrite();
  TBytes frame;
  frame.swap(fFrame);
  fBytesSent += int64_t(frame.size());
  // The next exchange is opened before the callback runs, so if fSend throws, the writer is
  // already on a fresh frame. The lost frame has been counted in fBytesSent by then.
  BeginWrite();
  fSend(frame);
}

void TNxWireWriter::Put(const void* AData, size_t ACount) {
  // Called even for zero bytes, so that a closed exchange is refused in that case too. The copy is
  // skipped then, as the source pointer may be null.
  Byte* at = Extend(ACount);
  if (ACount) std::memcpy(at, AData, ACount);
}

// The returned pointer holds only until fFrame grows again, since resizing may move the bytes.
Byte* TNxWireWriter::Extend(size_t ACount) {
  if (fClosed) throw ETCPError(u"The backend exchange is closed; nothing more can be written to it.");
  const size_t at = fFrame.size();
  fFrame.resize(at + ACount);
  return fFrame.data() + at;
}

void TNxWireWriter::WriteInteger(Integer AValue) {
  const auto b = LEBytes<int32_t>(AValue);
  Put(b.data(), b.size());
}

void TNxWireWriter::WriteInt64(int64_t AValue) {
  const auto b = LEBytes<int64_t>(AValue);
  Put(b.data(), b.size());
}

void TNxWireWriter::WriteString(const String& AValue) {
  if (AValue.size() > size_t(std::numeric_limits<int32_t>::max())) throw ETCPError(u"A string is too long to send.");
  TBytes b;
  b.reserve(4 + 2 * AValue.size());
  // The length counts 16-bit units, not bytes: "ab" travels as 02 00 00 00 61 00 62 00. A
  // character outside the basic plane counts as two.
  AppendLE<int32_t>(b, int32_t(AValue.size()));
  for (char16_t c : AValue) AppendLE<uint16_t>(b, c);
  Put(b.data(), b.size());
}

void TNxWireWriter::WriteFloat(double AValue) { WriteInt64(BitsOf<double, int64_t>(AValue)); }

void TNxWireWriter::WriteBinary(const void* ABuffer, Integer ACount) {
  if (ACount < 0) throw ETCPError(u"A binary block cannot have a negative size.");
  // The size goes ahead of the data, and ReadBinary must be called with exactly this size.
  WriteInteger(ACount);
  Put(ABuffer, size_t(ACount));
}

void TNxWireWriter::WriteBoolean(bool AValue) {
  const Byte b = AValue ? 1 : 0;
  Put(&b, 1);
}

void TNxWireWriter::WriteParameters(const TNxParameters* AParams) {
  // A missing tree is sent as count -1, which no byte array can have, so it differs from an empty
  // one.
  if (!AParams) return WriteInteger(-1);
  // The tree is saved from a copy: saving is not a const operation of the tree.
  TOwnedPtr<TNxParameters> copy(AParams->Clone());
  WriteBytes(copy->SaveToBytes());
}

void TNxWireWriter::WriteGuid(const TGUID& AValue) {
  const auto bytes = AValue.ToBytes();
  Put(bytes.data(), bytes.size());
}

void TNxWireWriter::WriteBytes(const TBytes& AValue) {
  if (AValue.size() > size_t(std::numeric_limits<int32_t>::max()))
    throw ETCPError(u"A byte array is too long to send.");
  WriteInteger(Integer(AValue.size()));
  Put(AValue.data(), AValue.size());
}

void TNxWireWriter::WriteOleVariant(const OleVariant& AValue) {
  // Written into a side buffer first, so that a value that cannot travel leaves the
  // exchange as it was.
  TBytes saved;
  saved.swap(fFrame);
  const bool closed = fClosed;
  try {
    // Opened for the side buffer only. A closed exchange is still refused, by the final Put, once
    // the flag has its old value back.
    fClosed = false;
    WriteVariant(AValue, 0);
  } catch (...) {
    fFrame.swap(saved);
    fClosed = closed;
    throw;
  }
  // After this swap fFrame is the exchange again and saved holds the bytes of the variant.
  fFrame.swap(saved);
  fClosed = closed;
  Put(saved.data(), saved.size());
}

namespace {

// The wire carries arrays of one dimension: their lower bound and their items.
Integer ArrayLowBound(const TVarData& d) {
  if (!d.VArray || d.VArray->Bounds.empty()) return 0;
  if (d.VArray->Bounds.size() != 1)
    throw ETCPError(u"A variant array of " + IntToStr(static_cast<Integer>(d.VArray->Bounds.size())) +
                    u" dimensions cannot be sent to the backend.");
  return d.VArray->Bounds[0].LowBound;
}

}  // namespace

void TNxWireWriter::WriteVariant(const Variant& AValue, Integer ADepth) {
  // The reader has the same limit and also counts from 0, so nesting accepted here is accepted
  // there.
  if (ADepth > TNxWireReader::MaxVariantDepth) throw ETCPError(u"Variant arrays nest too deeply to send.");
  const TVarData& d = AValue.Data();
  // The tag goes first, then the payload. AppendLE writes straight into fFrame without the closed
  // check in Extend, which WriteOleVariant makes up for with its last Put.
  auto tag = [&](TVariantTag t) { PutByte(t); };
  switch (d.VType) {
    case varEmpty: return tag(vtEmpty);
    case varNull: return tag(vtNull);
    case varSmallint: tag(vtSmallint); return AppendLE<int16_t>(fFrame, d.VSmallInt);
    case varInteger: tag(vtInteger); return AppendLE<int32_t>(fFrame, d.VInteger);
    case varSingle: tag(vtSingle); return AppendLE<uint32_t>(fFrame, BitsOf<float, uint32_t>(d.VSingle));
    case varDouble: tag(vtDouble); return AppendLE<uint64_t>(fFrame, BitsOf<double, uint64_t>(d.VDouble));
    case varCurrency: tag(vtCurrency); return AppendLE<int64_t>(fFrame, d.VCurrency);
    case varDate: tag(vtDate); return AppendLE<uint64_t>(fFrame, BitsOf<double, uint64_t>(d.VDate));
    case varOleStr:
    // Both string types share one tag, so the reader cannot tell which of them was sent.
    case varUString: tag(vtString); return WriteString(AValue.AsString());
    // A true value may be stored as another nonzero number; it is reduced to 1 because ReadBoolean
    // refuses anything above 1.
    case varBoolean: tag(vtBoolean); return PutByte(d.VBoolean ? 1 : 0);
    case varShortInt: tag(vtShortInt); return AppendLE<int8_t>(fFrame, d.VShortInt);
    case varByte: tag(vtByte); return PutByte(d.VByte);
    case varWord: tag(vtWord); return AppendLE<uint16_t>(fFrame, d.VWord);
    case varLongWord: tag(vtLongWord); return AppendLE<uint32_t>(fFrame, d.VLongWord);
    case varInt64: tag(vtInt64); return AppendLE<int64_t>(fFrame, d.VInt64);
    case varUInt64: tag(vtUInt64); return AppendLE<uint64_t>(fFrame, d.VUInt64);
    case varArray | varByte:
      tag(vtByteArray);
      // ArrayLowBound may throw when the tag is already written; WriteOleVariant then discards the
      // side buffer. Bytes AA BB at low bound 1 follow the tag as 01 00 00 00 02 00 00 00 AA BB.
      AppendLE<int32_t>(fFrame, ArrayLowBound(d));
      return WriteBytes(d.VArray ? d.VArray->Bytes : TBytes());
    case varArray | varVariant: {
      tag(vtVariantArray);
      AppendLE<int32_t>(fFrame, ArrayLowBound(d));
      const std::vector<Variant>* items = d.VArray ? d.VArray->Items : nullptr;
      // An array without items storage is sent as an empty one.
      WriteInteger(items ? Integer(items->size()) : 0);
      if (items)
        for (const Variant& item : *items) WriteVariant(item, ADepth + 1);
      return;
    }
    default: throw ETCPError(u"A variant of type " + VarTypeAsText(d.VType) + u" cannot be sent to the backend.");
  }
}

// Discards the items written so far, even in a closed exchange, and leaves a report for Send to
// deliver. Only the message travels; the reader raises it as a TError whatever the exception's
// type was.
void TNxWireWriter::HandleException(const Exception& AError) {
  fFrame.clear();
  fClosed = false;
  PutByte(StatusFailure);
  WriteString(AError.Message());
}

// ---------------------------------------------------------------------------
// TNxWireReader

TNxWireReader::TNxWireReader(TFuncRef<TBytes> AReceive) : fReceive(std::move(AReceive)) {}

TIntfPtr<TNxWireReader> TNxWireReader::OverFrame(TBytes AFrame) {
  // Held by shared pointer so that copies of the callback share one pending frame. It is handed
  // out once; a second BeginRead gets ETCPDisconnected. The caller still has to call BeginRead for
  // the first.
  auto pending = std::make_shared<TMaybe<TBytes>>(Maybe::Just(std::move(AFrame)));
  return TIntfPtr<TNxWireReader>(new TNxWireReader([pending]() -> TBytes {
    if (pending->GetIsNothing()) throw ETCPDisconnected(u"The backend connection has no further exchange.");
    TBytes frame = std::move(pending->fValue);
    *pending = Maybe::Nothing<TBytes>();
    return frame;
  }));
}

void TNxWireReader::BeginRead() {
  fFrame.clear();
  fPos = 0;
  // Must be false while the status byte is taken, as Take looks for a failure report when it is
  // true and the position is 0. If fReceive throws, the reader is left empty.
  fStatusRead = false;
  fFrame = fReceive();
  fBytesRecv += int64_t(fFrame.size());
  const Byte status = TakeByte();
  if (status != StatusOrdinary && status != StatusFailure) RaiseBadItem(u"an unknown exchange status");
  fStatusRead = true;
  if (status == StatusFailure) {
    // Kept at the front: every read of this exchange reports the failure.
    fPos = 0;
  }
}

// Drops unread items without complaint; ReadEndTag is the check that all were consumed.
void TNxWireReader::EndRead() {
  fFrame.clear();
  fPos = 0;
  fStatusRead = false;
}

void TNxWireReader::ReadException() {
  if (!fStatusRead || fPos != 0 || fFrame.empty() || fFrame[0] != StatusFailure) return;
  // Stepping past the status lets ReadString go through Take without ending up here again. Going
  // back to 0 afterwards makes the next read throw the same message.
  fPos = 1;
  const String message = ReadString();
  fPos = 0;
  throw TError(message);
}

void TNxWireReader::Take(void* AData, size_t ACount) {
  if (fStatusRead && fPos == 0) ReadException();  // a failure report has no items
  // Checked before anything is copied, so a read that is too long leaves both the position and the
  // target untouched.
  if (ACount > Remaining()) RaiseShortFrame();
  if (ACount) std::memcpy(AData, fFrame.data() + fPos, ACount);
  fPos += ACount;
}

Byte TNxWireReader::TakeByte() {
  Byte b;
  Take(&b, 1);
  return b;
}

size_t TNxWireReader::TakeCount(size_t AUnit) {
  const Integer count = ReadInteger();
  if (count < 0) RaiseBadItem(u"a negative count");
  // AUnit is the least number of bytes one item takes. Refusing here keeps a bad count from
  // causing a huge allocation: count 1000 with unit 2 and 10 bytes left fails, as 1000 exceeds 5.
  // Dividing avoids an overflow that multiplying could cause.
  if (AUnit && size_t(count) > Remaining() / AUnit) RaiseShortFrame();
  return size_t(count);
}

Integer TNxWireReader::ReadInteger() {
  Byte b[4];
  Take(b, sizeof b);
  return FromLE<int32_t>(b);
}

int64_t TNxWireReader::ReadInt64() {
  Byte b[8];
  Take(b, sizeof b);
  return FromLE<int64_t>(b);
}

String TNxWireReader::ReadString() {
  const size_t count = TakeCount(2);
  String s(count, u'\0');
  for (size_t i = 0; i < count; ++i) {
    Byte b[2];
    Take(b, 2);
    s[i] = char16_t(FromLE<uint16_t>(b));
  }
  return s;
}

double TNxWireReader::ReadFloat() { return FloatOf<double>(ReadInt64()); }

void TNxWireReader::ReadBinary(void* ABuffer, Integer ACount) {
  if (ACount < 0) RaiseBadItem(u"a negative block size");
  const size_t count = TakeCount(1);
  // Compared before the copy, because ABuffer is only known to hold ACount bytes.
  if (count != size_t(ACount)) RaiseBadItem(u"a binary block of another size");
  Take(ABuffer, count);
}

bool TNxWireReader::ReadBoolean() {
  const Byte b = TakeByte();
  if (b > 1) RaiseBadItem(u"a Boolean other than 0 or 1");
  return b == 1;
}

void TNxWireReader::ReadParameters(TNxParameters* AParams) {
  // TakeCount is not used here because it would refuse the -1 that stands for a missing tree.
  const Integer count = ReadInteger();
  if (count < -1) RaiseBadItem(u"a negative count");
  TBytes blob;
  if (count >= 0) {
    if (size_t(count) > Remaining()) RaiseShortFrame();
    blob.resize(size_t(count));
    Take(blob.data(), blob.size());
  }
  // The bytes are consumed even when the caller wants no tree, so the next item is read from the
  // right place.
  if (!AParams) return;
  TOwnedPtr<TNxParameters> read(NxCreate<TNxParameters>());
  try {
    if (!blob.empty()) read->LoadFromBytes(blob);
  } catch (const ETCPError&) {
    throw;
  } catch (const Exception& e) {
    RaiseBadItem(u"a parameter tree that does not load (" + e.Message() + u")");
  }
  // The target is replaced only after the new tree has loaded, so a bad one leaves it as it was.
  // Counts of -1 and 0 both end with the content of a fresh tree.
  AParams->Clear();
  AParams->Assign(read.get());
}

TGUID TNxWireReader::ReadGuid() {
  Byte b[16];
  Take(b, sizeof b);
  return TGUID::FromBytes(b);
}

TBytes TNxWireReader::ReadBytes() {
  const size_t count = TakeCount(1);
  TBytes bytes(count);
  Take(bytes.data(), count);
  return bytes;
}

OleVariant TNxWireReader::ReadOleVariant() { return ReadVariant(0); }

// Mirrors WriteVariant case by case: a new tag needs the same layout in both. VariantOf is used
// where the tagged type has to be set explicitly.
Variant TNxWireReader::ReadVariant(Integer ADepth) {
  if (ADepth > MaxVariantDepth) RaiseBadItem(u"variant arrays nested too deeply");
  TVarData d{};
  Byte b[8];
  switch (TakeByte()) {
    case vtEmpty: return Variant();
    case vtNull: return Variant::Null();
    case vtSmallint:
      Take(b, 2);
      d.VSmallInt = FromLE<int16_t>(b);
      return VariantOf(varSmallint, d);
    case vtInteger: return Variant(int(ReadInteger()));
    case vtSingle:
      Take(b, 4);
      d.VSingle = FloatOf<float>(FromLE<uint32_t>(b));
      return VariantOf(varSingle, d);
    case vtDouble: return Variant(ReadFloat());
    case vtCurrency: d.VCurrency = ReadInt64(); return VariantOf(varCurrency, d);
    case vtDate: return Variant::FromDate(ReadFloat());
    case vtString: return Variant(ReadString());
    case vtBoolean: return Variant(ReadBoolean());
    case vtShortInt:
      Take(b, 1);
      d.VShortInt = int8_t(b[0]);
      return VariantOf(varShortInt, d);
    case vtByte:
      Take(b, 1);
      d.VByte = b[0];
      return VariantOf(varByte, d);
    case vtWord:
      Take(b, 2);
      d.VWord = FromLE<uint16_t>(b);
      return VariantOf(varWord, d);
    case vtLongWord:
      Take(b, 4);
      d.VLongWord = FromLE<uint32_t>(b);
      return VariantOf(varLongWord, d);
    case vtInt64: return Variant(ReadInt64());
    case vtUInt64: Take(b, 8); return Variant(FromLE<uint64_t>(b));
    case vtByteArray: {
      const Integer low = ReadInteger();
      TBytes bytes = ReadBytes();
      CheckArrayBounds(low, bytes.size());
      return Variant::FromBytes(bytes, low);
    }
    case vtVariantArray: {
      const Integer low = ReadInteger();
      const size_t count = TakeCount(1);  // every item takes at least its tag byte
      CheckArrayBounds(low, count);
      std::vector<Variant> items;
      // The list grows as items arrive, and each item has its own tag, so arrays may mix types and
      // nest.
      for (size_t i = 0; i < count; ++i) items.push_back(ReadVariant(ADepth + 1));
      return VarArrayOf(items, low);
    }
    default: RaiseBadItem(u"an unknown variant tag");
  }
}

// Call it after the last item. It exposes a reader out of step with the writer, which finds an
// item's byte in place of the tag or bytes behind it.
void TNxWireReader::ReadEndTag() {
  if (TakeByte() != EndTag) RaiseBadItem(u"something other than the end tag");
  if (Remaining() != 0) RaiseBadItem(u"bytes after the end tag");
}

// The last byte is the end tag, so one remaining byte means no more items: with a single Boolean,
// 2 bytes remain before it is read and 1 after. A failure report also answers true, and the read
// that follows throws it.
bool TNxWireReader::CanRead() { return fStatusRead && Remaining() > 1; }
