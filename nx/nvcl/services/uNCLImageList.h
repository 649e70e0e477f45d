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

// The lists' pictures are made for 96 dots per inch. On the screen an image follows its
// scale: ImageSizeOnScreen is the list's image size scaled to the screen's resolution, and
// DrawImageOnScreen draws image AIndex at that size with its top-left corner at (AX, AY),
// each pixel the one under its centre, so transparent pixels stay transparent. At 96 dpi
// both are the list's own size and drawing.
nx_graphics::TSize ImageSizeOnScreen(const nx_graphics::TImageList& AList);
void DrawImageOnScreen(const nx_graphics::TImageList& AList, nx_graphics::TCanvas& ACanvas, int AX, int AY, int AIndex);
