/*
 * Allocates, frees, fills and reads the raw character buffers, with ZUDMem as the allocator.
 */
#include "nx/zud/runtime/iNRLPCharBuffers.h"

#include <cstring>

#include "nx/zud/runtime/iZUDMem.h"

char16_t* NRLPCharStringBuff::MakeBuffer(Integer aCharacters) {
  // Widened before the + 1, so the largest Integer does not overflow where NativeInt is 64 bits.
  // At least one character is requested, so the result is not null.
  return ZUDMem::CharAllocMem(static_cast<NativeInt>(aCharacters < 0 ? 0 : aCharacters) + 1);
}

void NRLPCharStringBuff::FreeBuffer(char16_t*& aBuffer) {
  ZUDMem::CharFreeMem(aBuffer);
  // CharFreeMem leaves the pointer unchanged; cleared here, a repeated call only frees null.
  aBuffer = nullptr;
}

String NRLPCharStringBuff::GetStringFormBuffer(const char16_t* aBuffer) {
  return aBuffer ? String(aBuffer) : String();
}

Integer NRLPCharStringBuff::CopyStringToBuffer(const String& aText, char16_t* aBuffer, Integer aCapacity) {
  Integer length = static_cast<Integer>(aText.size());
  // Equal sizes pass, as no terminator is written: 5 characters fit a capacity of 5.
  if (aCapacity < length)
    throw ENRLTooSmallBuffer(Format(
        u"Buffer pre zápis reťazca je príliš malý. Veľkosť buffera je %d znakov. Pokus o zápis %d znakov",
        {aCapacity, length}));
  if (length > 0) std::memcpy(aBuffer, aText.data(), static_cast<size_t>(length) * sizeof(char16_t));
  return length;
}
