// Code page 895, the Kamenický code page: the Czech and Slovak letters in 0x80..0xAF and
// the box-drawing, Greek and mathematical characters of code page 437 above them.
#pragma once

#include "nx/zud/text/uCustEncodings.h"

class TNxEncodingCP895 : public TNxCustomEncoding {
 public:
  TNxEncodingCP895();

  Cardinal GetCodePage() const override;
  // "895   (Kamenicky)", three blanks after the number.
  String GetEncodingName() const override;
  TEncodingPtr Clone() const override;
  void GetCodeTable(TNxCodeTable& ATable) const override;
};
