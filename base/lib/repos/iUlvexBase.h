// Types of the repository storage: the type of a stored value and the two records that
// describe a key and a value.
#pragma once

#include "platform/runtime/Types.h"

enum TNxStorageDataType : uint8_t {
  nxUnknown = 0,
  nxCurrency,
  nxBinary,
  nxBoolean,
  nxDateTime,
  nxFloat,
  nxInteger,
  nxAnsiString,
  nxString,
};
constexpr Integer cNxStorageDataTypeCount = 9;

struct TNxKeyInfo {
  Integer NumSubKeys = 0;
  Integer MaxSubKeyLen = 0;
  Integer NumValues = 0;
  Integer MaxValueLen = 0;
  Integer MaxDataLen = 0;
};

struct TNxDataInfo {
  TNxStorageDataType DataType = nxUnknown;
  Integer DataSize = 0;
};
