// The framework's image list: the platform's list that keeps bytes 6 to 8 of the image data
// it read from a form, so a form loaded and saved again without a change writes the same
// bytes (the platform writes its own allocation there).
#pragma once

#include "platform/graphics/ImageList.h"

#include <memory>

class TNCLCustImageList : public nx_graphics::TImageList {
 public:
  using nx_graphics::TImageList::TImageList;

  void ReadData(TStream& AStream) override;
  void WriteData(TStream& AStream) override;
  const TBytes& VariablePiece() const { return fVariablePiece; }

 private:
  TBytes fVariablePiece;
};

class TNCLImageList : public TNCLCustImageList {
 public:
  using TNCLCustImageList::TNCLCustImageList;
};
