#include "nx/nvcl/services/uNCLImageList.h"

#include "nx/zud/iZUDStream.h"

namespace {
constexpr Int64 kPieceOffset = 6;
constexpr int kPieceSize = 3;
}  // namespace

void TNCLCustImageList::ReadData(TStream& AStream) {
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
