// GIF through giflib: the first frame only, read record by record so that each frame's
// size is checked before a line of it is decoded.
#include <cstring>

#include <gif_lib.h>

#include "platform/graphics/PictureFormats.h"

namespace nx_graphics {

namespace {

// The read position over bytes owned by the caller. Pos must not pass Size, because ReadGif
// subtracts them as unsigned values.
struct TReadState {
  const uint8_t* Data;
  size_t Size, Pos;
};

// giflib's input callback. Near the end it copies what is left and answers that smaller count,
// which giflib takes as a read error: with 5 bytes left and 8 asked for, it answers 5. Truncated
// data thus ends as an exception in DecodeGif.
int ReadGif(GifFileType* AGif, GifByteType* ABuffer, int ACount) {
  auto* state = static_cast<TReadState*>(AGif->UserData);
  const size_t n = std::min(static_cast<size_t>(std::max(ACount, 0)), state->Size - state->Pos);
  std::memcpy(ABuffer, state->Data + state->Pos, n);
  state->Pos += n;
  return static_cast<int>(n);
}

// giflib's output callback: appends to the byte vector passed as UserData and answers the full
// count, which signals success.
int WriteGif(GifFileType* AGif, const GifByteType* ABuffer, int ACount) {
  auto* out = static_cast<TBytes*>(AGif->UserData);
  out->insert(out->end(), ABuffer, ABuffer + ACount);
  return ACount;
}

// Closes the file at the end of the scope.
struct TGifCloser {
  // Null means there is nothing to close; EncodeGif clears it before closing the file itself.
  GifFileType* Gif;
  // Files opened for reading and for writing have different close functions in giflib.
  bool Reading;
  ~TGifCloser() {
    int error = 0;
    if (Gif) Reading ? DGifCloseFile(Gif, &error) : EGifCloseFile(Gif, &error);
  }
};

[[noreturn]] void FailGifRead(const char* AWhy) {
  throw EInvalidGraphic(Utf8ToString(std::string("The GIF picture cannot be read: ") + AWhy + "."));
}
[[noreturn]] void FailGif(int AError) {
  // GifErrorString gives null for a code it does not know, so a general text stands in.
  const char* text = GifErrorString(AError);
  FailGifRead(text ? text : "the data is damaged");
}

}  // namespace

TSurface DecodeGif(const uint8_t* AData, size_t ASize) {
  // A GIF starts with a 6-byte signature and a 7-byte screen descriptor, 13 bytes together. Four
  // letters are compared so that both 87a and 89a pass.
  if (ASize < 13 || std::memcmp(AData, "GIF8", 4) != 0) FailGifRead("the GIF signature is missing");
  TReadState state{AData, ASize, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&state, ReadGif, &error);
  if (!gif) FailGif(error);
  // From here on every exception closes the file. The closer is declared after state, so the file
  // is closed while its UserData still exists.
  TGifCloser closer{gif, true};
  int screenW = gif->SWidth, screenH = gif->SHeight;
  // No pixel index equals -1, so nothing is transparent until a graphics control block names an
  // index.
  int transparent = -1;
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) FailGif(gif->Error);
    if (record == TERMINATE_RECORD_TYPE) FailGifRead("it holds no frame");
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) FailGif(gif->Error);
      // block[0] is the block's length, bit 0 of block[1] says whether there is a transparent
      // colour, and block[4] is its index.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && (block[1] & 1)) transparent = block[4];
      // All sub-blocks must be read up to the null that ends them, or the next record would not be
      // found.
      while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) FailGif(gif->Error);
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) FailGif(gif->Error);
    const GifImageDesc& desc = gif->Image;
    // A screen without a size takes the frame's far edges: Left 10 and Width 20 give a width of
    // 30.
    if (screenW == 0 || screenH == 0) {
      screenW = desc.Left + desc.Width;
      screenH = desc.Top + desc.Height;
    }
    // Both sizes are checked before memory is taken: the surface has the screen's size, the line
    // buffer and row list the frame's.
    CheckCompressedPicture(screenW, screenH, ASize, "GIF");
    CheckCompressedPicture(desc.Width, desc.Height, ASize, "GIF");
    // A frame's own colour table takes precedence over the global one.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map) FailGifRead("it has no colour table");
    TSurface out(screenW, screenH, 0);
    std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
    // Interlaced frames arrive in four passes.
    std::vector<int> rows;
    if (desc.Interlace) {
      // rows maps the order of arrival to the place in the picture. For height 10 the passes give
      // 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
      static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < desc.Height; y += kStep[pass]) rows.push_back(y);
    } else {
      for (int y = 0; y < desc.Height; ++y) rows.push_back(y);
    }
    for (int y : rows) {
      // Rows outside the screen are decoded too, since the compressed lines follow one another in
      // one stream.
      if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) FailGif(gif->Error);
      const int sy = desc.Top + y;
      if (sy < 0 || sy >= screenH) continue;
      for (int x = 0; x < desc.Width; ++x) {
        const int sx = desc.Left + x;
        if (sx < 0 || sx >= screenW) continue;
        const int index = line[static_cast<size_t>(x)];
        // Skipped pixels keep the surface's initial 0, fully transparent. The second test also
        // keeps the lookup inside the colour table.
        if (index == transparent || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        out.Row(sy)[sx] = MakePixel(c.Red, c.Green, c.Blue);
      }
    }
    return out;
  }
}

TBytes EncodeGif(const TSurface& ASurface) {
  // GIF stores width and height in 16 bits.
  if (ASurface.IsEmpty() || ASurface.Width() > 65535 || ASurface.Height() > 65535)
    throw EInvalidGraphic(u"The picture cannot be written as GIF.");
  TBytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteGif, &error);
  if (!gif) throw EInvalidGraphic(u"The GIF picture cannot be written.");
  TGifCloser closer{gif, false};
  // A 6 x 7 x 6 colour cube and, last, the transparent entry.
  ColorMapObject* map = GifMakeMapObject(256, nullptr);
  for (int i = 0; i < 256; ++i) {
    // Undoes index = r * 42 + g * 6 + b: entry 100 has r 2, g 2, b 4, the colour (102, 85, 204).
    // The cube takes 0 to 251; entries from 252 up are black.
    const int r = i / 42, g = (i / 6) % 7, b = i % 6;
    map->Colors[i] = i < 252 ? GifColorType{static_cast<GifByteType>(r * 51), static_cast<GifByteType>(g * 255 / 6),
                                            static_cast<GifByteType>(b * 51)}
                             : GifColorType{0, 0, 0};
  }
  // giflib keeps its own copy of the colour table, so this one must be freed on each way out; the
  // closer sees to the file.
  auto fail = [&] {
    GifFreeMapObject(map);
    throw EInvalidGraphic(u"The GIF picture cannot be written.");
  };
  // The transparency block belongs to GIF89, and the version must be set before the screen
  // descriptor writes the header.
  EGifSetGifVersion(gif, true);
  if (EGifPutScreenDesc(gif, ASurface.Width(), ASurface.Height(), 8, 0, map) == GIF_ERROR) fail();
  // Flags with the transparency bit, a delay of 0 in two bytes, and the transparent index 252. It
  // has to precede the image it applies to.
  const GifByteType control[4] = {1, 0, 0, 252};
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_ERROR) fail();
  if (EGifPutImageDesc(gif, 0, 0, ASurface.Width(), ASurface.Height(), false, nullptr) == GIF_ERROR) fail();
  std::vector<GifPixelType> line(static_cast<size_t>(ASurface.Width()));
  for (int y = 0; y < ASurface.Height(); ++y) {
    for (int x = 0; x < ASurface.Width(); ++x) {
      const TPixel p = ASurface.Row(y)[x];
      // GIF pixels are either opaque or transparent, so alpha is split at the middle.
      if (PixelAlpha(p) < 128) {
        line[static_cast<size_t>(x)] = 252;
        continue;
      }
      // Rounds each channel to its nearest level: (180, 100, 10) gives 4, 2 and 0, index 168 + 12
      // + 0 = 180. The largest index is 210 + 36 + 5 = 251, so no opaque pixel lands on 252.
      const int r = (GetRValue(PixelToColor(p)) + 25) / 51, g = (GetGValue(PixelToColor(p)) * 6 + 127) / 255,
                b = (GetBValue(PixelToColor(p)) + 25) / 51;
      line[static_cast<size_t>(x)] = static_cast<GifPixelType>(r * 42 + g * 6 + b);
    }
    if (EGifPutLine(gif, line.data(), ASurface.Width()) == GIF_ERROR) fail();
  }
  GifFreeMapObject(map);
  // The closer is disarmed first so that the file is not closed twice. Closing here, not in the
  // destructor, lets a failure to write the file's end reach the caller.
  closer.Gif = nullptr;
  if (EGifCloseFile(gif, &error) == GIF_ERROR) throw EInvalidGraphic(u"The GIF picture cannot be written.");
  return out;
}

}  // namespace nx_graphics
