/*
 * Carries three bytes of an image list's stream over from loading to saving, and draws list images
 * at the screen's scaling. Reading takes the bytes before the base class reads the stream; writing
 * lets the base class write first, then puts them over its output.
 */
#include "nx/nvcl/services/uNCLImageList.h"

#include "nx/nvcl/style/iDPIScaling.h"
#include "nx/zud/streams/iZUDStream.h"

namespace {
constexpr Int64 kPieceOffset = 6;
constexpr int kPieceSize = 3;
}  // namespace

void TNCLCustImageList::ReadData(TStream& AStream) {
  // Cleared first, so a short stream does not leave the bytes of an earlier load behind.
  fVariablePiece.clear();
  if (AStream.Size() > 18)
    fVariablePiece = ZUDStream::ReadBytes(&AStream, kPieceOffset, kPieceSize, true);  // position restored
  TImageList::ReadData(AStream);
}

void TNCLCustImageList::WriteData(TStream& AStream) {
  TImageList::WriteData(AStream);
  if (fVariablePiece.empty() || AStream.Size() < 19) return;
  const Int64 saved = AStream.Position();
  try {
    AStream.SetPosition(kPieceOffset);
    AStream.WriteBuffer(fVariablePiece.data(), static_cast<NativeInt>(fVariablePiece.size()));
  } catch (...) {
    AStream.SetPosition(saved);
    throw;
  }
  AStream.SetPosition(saved);
}

nx_graphics::TSize ImageSizeOnScreen(const nx_graphics::TImageList& AList) {
  return nx_graphics::TSize{CFxDPIScaling::Scale(AList.Width()), CFxDPIScaling::Scale(AList.Height())};
}

void DrawImageOnScreen(const nx_graphics::TImageList& AList, nx_graphics::TCanvas& ACanvas, int AX, int AY, int AIndex) {
  const nx_graphics::TSize size = ImageSizeOnScreen(AList);
  // Only an unchanged size is drawn by the list itself; 16 scaled to 24 is stretched by AlphaDraw
  // below.
  if (size.cx == AList.Width() && size.cy == AList.Height()) {
    AList.Draw(ACanvas, AX, AY, AIndex);
    return;
  }
  const nx_graphics::TSurface& picture = AList.Image(AIndex);
  ACanvas.AlphaDraw(nx_graphics::TRect{AX, AY, AX + size.cx, AY + size.cy}, picture, picture.BoundsRect(), 255, true);
}
