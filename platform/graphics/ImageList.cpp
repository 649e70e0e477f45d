/*
 * Cuts strips into equally sized pictures, keeps them as surfaces with alpha, and draws, stores
 * and loads them. Adding, deleting, clearing, loading and assigning change fImages first and call
 * Change last, so a handler finds the new images in place. The list and its links point at each
 * other without owning, and either destructor undoes the tie.
 */
#include "platform/graphics/ImageList.h"

namespace nx_graphics {

TImageList::TImageList(int AWidth, int AHeight) : fWidth(AWidth), fHeight(AHeight) {
  if (AWidth < 1 || AHeight < 1 || AWidth > 4096 || AHeight > 4096)
    throw EInvalidGraphic(u"An image list's images must be 1 to 4096 pixels on each side.");
}

TChangeLink::~TChangeLink() {
  if (fSender) fSender->UnRegisterChanges(this);
}

TImageList::~TImageList() {
  const std::vector<TChangeLink*> links = std::move(fLinks);
  fLinks.clear();
  // Every link is untied before the first handler runs, so no handler meets a link that still
  // names this list.
  for (TChangeLink* link : links) link->fSender = nullptr;
  for (TChangeLink* link : links)
    if (link->OnChange) link->OnChange(*link);
}

TImageList::TImageList(const TImageList& AOther)
    : fWidth(AOther.fWidth), fHeight(AOther.fHeight), fImages(AOther.fImages) {}

TImageList& TImageList::operator=(const TImageList& AOther) {
  if (this == &AOther) return *this;
  fWidth = AOther.fWidth;
  fHeight = AOther.fHeight;
  fImages = AOther.fImages;
  Change();
  return *this;
}

void TImageList::RegisterChanges(TChangeLink* ALink) {
  // Tying a link twice changes nothing, so it stands in fLinks at most once and is called once per
  // change.
  if (!ALink || ALink->fSender == this) return;
  if (ALink->fSender) ALink->fSender->UnRegisterChanges(ALink);
  ALink->fSender = this;
  fLinks.push_back(ALink);
}

void TImageList::UnRegisterChanges(TChangeLink* ALink) {
  if (!ALink || ALink->fSender != this) return;
  std::erase(fLinks, ALink);
  ALink->fSender = nullptr;
}

void TImageList::Change() {
  // A handler may untie links (its own or others): each link still tied is told once.
  const std::vector<TChangeLink*> links = fLinks;
  // Going over the copy keeps the loop valid when a handler alters fLinks; a link tied meanwhile
  // waits for the next change.
  for (TChangeLink* link : links)
    if (link->fSender == this && link->OnChange) link->OnChange(*link);
}

void TImageList::Clear() {
  fImages.clear();
  Change();
}

int TImageList::AddStrip(const TSurface& AStrip, bool AMasked, TColor AMaskColor) {
  // With a list width of 16, a strip 70 wide gives 70 / 16 = 4 images and its last 6 columns go
  // unused; one 15 wide gives 0 and returns -1 without a call to Change.
  const int count = AStrip.Width() / fWidth;
  if (count == 0 || AStrip.Height() == 0) return -1;
  const int first = Count();
  // The top byte is cut from the key and from each pixel, so the strip's alpha has no say in the
  // match.
  const TPixel key = ColorToPixel(AMaskColor) & 0xFFFFFFu;
  const int rows = std::min(fHeight, AStrip.Height());
  for (int i = 0; i < count; ++i) {
    TSurface image(fWidth, fHeight, 0);
    for (int y = 0; y < rows; ++y) {
      const TPixel* src = AStrip.Row(y) + i * fWidth;
      TPixel* dst = image.Row(y);
      for (int x = 0; x < fWidth; ++x) {
        const TPixel p = src[x];
        dst[x] = !AMasked ? p : ((p & 0xFFFFFFu) == key ? 0 : (p | kOpaque));
      }
    }
    fImages.push_back(std::move(image));
  }
  Change();
  return first;
}

int TImageList::AddMasked(const TSurface& AStrip, TColor AMaskColor) { return AddStrip(AStrip, true, AMaskColor); }

int TImageList::Add(const TSurface& AStrip) { return AddStrip(AStrip, false, clNone); }

const TSurface& TImageList::Image(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count())
    throw EListError(Exception::SafeFormat(u"Image index %d out of range (0 to %d).", {AIndex, Count() - 1}));
  return fImages[static_cast<size_t>(AIndex)];
}

void TImageList::Delete(int AIndex) {
  // Called for its range check alone: a bad index throws before anything is erased or any link is
  // told.
  Image(AIndex);
  fImages.erase(fImages.begin() + AIndex);
  Change();
}

void TImageList::Draw(TCanvas& ACanvas, int AX, int AY, int AIndex) const {
  const TSurface& image = Image(AIndex);
  ACanvas.AlphaDraw(Bounds(AX, AY, fWidth, fHeight), image, image.BoundsRect(), 255, true);
}

namespace {

constexpr uint16_t kDataVersion = 0x0101;
constexpr uint16_t kDataGrow = 4;
constexpr uint16_t kDataFlags = 0x0021;  // 32-bit colour with a mask

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

[[noreturn]] void DataFault(const char16_t* AWhy) {
  throw EReadError(String(u"The image list data cannot be read: ") + AWhy);
}

}  // namespace

void TImageList::ReadData(TStream& AStream) {
  uint8_t header[kDataHeaderSize];
  const Int64 left = AStream.Size() - AStream.Position();
  if (left < kDataHeaderSize) DataFault(u"the header is cut short.");
  AStream.ReadBuffer(header, kDataHeaderSize);
  if (header[0] != 'I' || header[1] != 'L' || Get16(header + 2) != kDataVersion)
    DataFault(u"it is not image list data of a known version.");
  // A count of 0 is accepted and empties the list. The allocated count, growth step, background
  // colour and flags are not looked at.
  const int count = Get16(header + 4), width = Get16(header + 10), height = Get16(header + 12);
  if (width < 1 || height < 1 || width > 4096 || height > 4096)
    DataFault(u"the images must be 1 to 4096 pixels on each side.");
  // The cast makes the whole product 64 bits wide: 65535 images of 4096 x 4096 need about 4.4e12
  // bytes.
  const Int64 bytes = static_cast<Int64>(count) * width * height * 4;
  if (bytes > left - kDataHeaderSize) DataFault(u"the pixel data is shorter than the images need.");
  // The images gather in a local vector and the fields change after the last read, so an exception
  // on the way leaves them untouched.
  std::vector<TSurface> images;
  for (int i = 0; i < count; ++i) {
    TSurface image(width, height);
    AStream.ReadBuffer(image.Pixels().data(), static_cast<NativeInt>(image.Pixels().size() * 4));
    images.push_back(std::move(image));
  }
  fWidth = width;
  fHeight = height;
  fImages = std::move(images);
  Change();
}

void TImageList::WriteData(TStream& AStream) {
  if (Count() > 0xFFFF) throw EWriteError(u"An image list of more than 65535 images cannot be written.");
  uint8_t header[kDataHeaderSize] = {'I', 'L'};
  Put16(header + 2, kDataVersion);
  Put16(header + 4, static_cast<uint32_t>(Count()));
  // Five images give (5 + 3) / 4 * 4 = 8. From 65533 images on the result is 65536, capped below
  // because Put16 would keep only its low 16 bits, 0.
  const uint32_t allocated = (static_cast<uint32_t>(Count()) + kDataGrow - 1) / kDataGrow * kDataGrow;
  Put16(header + 6, std::min<uint32_t>(allocated, 0xFFFF));
  Put16(header + 8, kDataGrow);
  Put16(header + 10, static_cast<uint32_t>(fWidth));
  Put16(header + 12, static_cast<uint32_t>(fHeight));
  Put16(header + 14, static_cast<uint32_t>(clNone) & 0xFFFF);
  Put16(header + 16, static_cast<uint32_t>(clNone) >> 16);
  Put16(header + 18, kDataFlags);
  AStream.WriteBuffer(header, kDataHeaderSize);
  for (const TSurface& image : fImages)
    AStream.WriteBuffer(image.Pixels().data(), static_cast<NativeInt>(image.Pixels().size() * 4));
}

}  // namespace nx_graphics
