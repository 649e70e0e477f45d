// The thirteen driver functions of SK_TarvoBanka.vur (C linkage). Texts are UTF-16LE
// (char16_t); sizes and results are 32-bit signed; no exception ever leaves them.
#pragma once

#include <cstdint>

#ifndef NX_EXPORT
#define NX_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// Copies the driver's name (no terminating zero) into ABuffer of ASize bytes (even);
// the characters written, or 0 when the name does not fit.
NX_EXPORT int32_t GetDriverName(char16_t* ABuffer, int32_t ASize);
// Writes the driver's 16-byte identifier (the all-zero GUID on failure).
NX_EXPORT void GetDriverID(void* AId);
NX_EXPORT int32_t GetBankInfo();
NX_EXPORT int32_t GetSupportedStructureID();
// Loads the driver's properties from a blob; ASize 0 clears them.
NX_EXPORT int32_t InitDriverProperties(const void* AData, int32_t ASize);
NX_EXPORT int32_t EditProperties();
NX_EXPORT int32_t GetPropertiesSize();
NX_EXPORT int32_t GetPropertiesData(void* ABuffer, int32_t ASize);
// A payment-order XML document in; 1 when at least one export file was written.
NX_EXPORT int32_t SendPaymentOrder(const void* AData, int32_t ASize);
// Builds the statement document; its size in bytes, or 0.
NX_EXPORT int32_t ReceiveBankStatement();
NX_EXPORT int32_t GetReceivedData(void* ABuffer, int32_t ASize);
NX_EXPORT int32_t GetWhoIsWho();
NX_EXPORT int32_t SetExtraProperty(const char16_t* AName, const char16_t* AValue);
}
