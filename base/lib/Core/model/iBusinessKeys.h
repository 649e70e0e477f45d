// The business-key types of the business-object model.
#pragma once

#include "platform/runtime/Types.h"

// How the values of a business key compare: as texts under the user's locale, as
// ordinal texts, as integers, as floats, as currencies or as date-times.
enum TNxKeyDataType : Byte {
  ktUnknown = 0,
  ktString = 1,
  ktASCIIString = 2,
  ktInteger = 3,
  ktFloat = 4,
  ktCurrency = 5,
  ktDateTime = 6
};
