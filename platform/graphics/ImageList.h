// The platform's image list: pictures of one size, cut side by side out of a strip and kept
// with their transparency as alpha. The framework's lists mark transparent pixels with
// the mask colour $FF00FF (clFuchsia).
#pragma once

#include <functional>

#include "platform/classes/Streams.h"
#include "platform/graphics/Canvas.h"

namespace nx_graphics {

constexpr TColor kImageListMaskColor = clFuchsia;

class TImageList;

// A client's tie to an image list: the list calls OnChange whenever its images change. When
// the list is freed, the link is left without a list (Sender nil) and OnChange is called
// once more, so the client lets go of it. The link leaves its list when it is freed.
class TChangeLink {
 public:
  TChangeLink() = default;
  ~TChangeLink();
  TChangeLink(const TChangeLink&) = delete;
  TChangeLink& operator=(const TChangeLink&) = delete;

  TImageList* Sender() const { return fSender; }
  std::function<void(TChangeLink& ALink)> OnChange;

 private:
  friend class TImageList;
  TImageList* fSender = nullptr;
};

class TImageList {
 public:
  // Images of AWidth x AHeight (1 to 4096 each).
  TImageList(int AWidth, int AHeight);
  virtual ~TImageList();
  // A copy takes the images, not the change links.
  TImageList(const TImageList& AOther);
  TImageList& operator=(const TImageList& AOther);

  // Ties ALink to this list (it leaves the list it had); UnRegisterChanges unties it.
  void RegisterChanges(TChangeLink* ALink);
  void UnRegisterChanges(TChangeLink* ALink);
  // Tells every link that the images changed (adding, deleting, clearing and reading the
  // images do it themselves).
  void Change();

  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  int Count() const { return static_cast<int>(fImages.size()); }

  // Cuts AStrip into images of the list's width (a narrower rest is dropped; a strip lower
  // than the list is padded transparently); pixels of AMaskColor become transparent, the
  // others opaque. Answers the index of the first new image, -1 when none was added.
  int AddMasked(const TSurface& AStrip, TColor AMaskColor = kImageListMaskColor);
  // The same, keeping the strip's own alpha.
  int Add(const TSurface& AStrip);
  void Delete(int AIndex);
  void Clear();
  // Raises EListError for an index out of range.
  const TSurface& Image(int AIndex) const;
  // Draws the image with its transparency at (AX, AY).
  void Draw(TCanvas& ACanvas, int AX, int AY, int AIndex) const;

  // The list's image data as a form stores it, little-endian: "IL", version $0101, the
  // count, the allocated count (the count rounded up to the growth step), the growth step
  // (4), width, height (16 bits each), the background colour (32 bits, clNone), the flags
  // (16 bits), then each image's pixels, RGBA, rows top to bottom. ReadData replaces the
  // images (and the sizes) with the stream's; it checks the header and that the stream
  // holds every pixel before it makes room for them, and raises EReadError otherwise,
  // leaving the list as it was.
  virtual void ReadData(TStream& AStream);
  virtual void WriteData(TStream& AStream);
  static constexpr int kDataHeaderSize = 20;

 private:
  int AddStrip(const TSurface& AStrip, bool AMasked, TColor AMaskColor);
  int fWidth, fHeight;
  std::vector<TSurface> fImages;
  std::vector<TChangeLink*> fLinks;
};

}  // namespace nx_graphics
