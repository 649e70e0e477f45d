// The core function unit: the facades business code calls for numbers (and, as they
// come, strings and dates) and the plain conversion routines.
#pragma once

#include "nx/zud/iZUDFloats.h"

// The number facade: every member is the member of the same name of ZUDFloat; a
// member whose name ends in a digit N (2 to 6) works at N decimal places.
class CFxFloat : private ZUDFloat {
 public:
  CFxFloat() = delete;

  using ZUDFloat::Between;
  using ZUDFloat::Compare;
  using ZUDFloat::DecimalPlacesCount;
  using ZUDFloat::DivideDef;
  using ZUDFloat::Equal;
  using ZUDFloat::FloatToStr;
  using ZUDFloat::FloatToStrF;
  using ZUDFloat::Format;
  using ZUDFloat::FormatFloat;
  using ZUDFloat::GreaterOrEqual;
  using ZUDFloat::GreaterThan;
  using ZUDFloat::IsZero;
  using ZUDFloat::LessOrEqual;
  using ZUDFloat::LessThan;
  using ZUDFloat::Max;
  using ZUDFloat::Min;
  using ZUDFloat::Round;
  using ZUDFloat::RoundArithmetic;
  using ZUDFloat::RoundByValue;
  using ZUDFloat::RoundDown;
  using ZUDFloat::RoundUp;
  using ZUDFloat::StrToFloat;
  using ZUDFloat::StrToFloatDef;
  using ZUDFloat::TextToFloat;
  using ZUDFloat::TryStrToFloat;

#define CFX_FLOAT_AT_PRECISION(N)    \
  using ZUDFloat::Between##N;        \
  using ZUDFloat::Compare##N;        \
  using ZUDFloat::DivideDef##N;      \
  using ZUDFloat::Equal##N;          \
  using ZUDFloat::GreaterOrEqual##N; \
  using ZUDFloat::GreaterThan##N;    \
  using ZUDFloat::IsZero##N;         \
  using ZUDFloat::LessOrEqual##N;    \
  using ZUDFloat::LessThan##N;       \
  using ZUDFloat::Max##N;            \
  using ZUDFloat::Min##N;
  CFX_FLOAT_AT_PRECISION(2)
  CFX_FLOAT_AT_PRECISION(3)
  CFX_FLOAT_AT_PRECISION(4)
  CFX_FLOAT_AT_PRECISION(5)
  CFX_FLOAT_AT_PRECISION(6)
#undef CFX_FLOAT_AT_PRECISION
};
