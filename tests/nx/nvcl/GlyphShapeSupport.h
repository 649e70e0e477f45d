// What a small button glyph shows, read from its pixels: the pixels that differ from the
// picture's most frequent one (its ground), taken apart into 4-connected blobs, named by their
// shape: the drop-down arrow (one blob, rows 7, 5, 3 and 1 pixels wide, each centred under the
// one above), the browse button's three dots (three 2 x 2 blobs on one row) or anything else.
#pragma once

#include "platform/graphics/Surface.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace nvcl_test {

inline std::string GlyphShape(const nx_graphics::TSurface& APicture) {
  using nx_graphics::TPixel;
  const int w = APicture.Width(), h = APicture.Height();
  std::map<TPixel, int> counts;
  for (TPixel p : APicture.Pixels()) ++counts[p];
  if (counts.empty()) return "nothing";
  const TPixel ground = std::max_element(counts.begin(), counts.end(), [](const auto& A, const auto& B) {
                          return A.second < B.second;
                        })->first;
  std::vector<int> blob(static_cast<size_t>(w) * h, -1);
  struct TBlob {
    int Left, Top, Right, Bottom, Pixels;
    std::map<int, std::pair<int, int>> Rows;  // y -> leftmost, rightmost
  };
  std::vector<TBlob> blobs;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (APicture.Pixel(x, y) == ground || blob[static_cast<size_t>(y) * w + x] >= 0) continue;
      TBlob b{x, y, x, y, 0, {}};
      std::vector<std::pair<int, int>> todo{{x, y}};
      blob[static_cast<size_t>(y) * w + x] = static_cast<int>(blobs.size());
      while (!todo.empty()) {
        const auto [px, py] = todo.back();
        todo.pop_back();
        ++b.Pixels;
        b.Left = std::min(b.Left, px), b.Right = std::max(b.Right, px);
        b.Top = std::min(b.Top, py), b.Bottom = std::max(b.Bottom, py);
        auto row = b.Rows.try_emplace(py, px, px).first;
        row->second.first = std::min(row->second.first, px);
        row->second.second = std::max(row->second.second, px);
        const int next[4][2] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
        for (const auto& n : next) {
          if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) continue;
          int& mark = blob[static_cast<size_t>(n[1]) * w + n[0]];
          if (mark >= 0 || APicture.Pixel(n[0], n[1]) == ground) continue;
          mark = static_cast<int>(blobs.size());
          todo.push_back({n[0], n[1]});
        }
      }
      blobs.push_back(b);
    }
  if (blobs.empty()) return "nothing";
  if (blobs.size() == 1 && blobs[0].Rows.size() == 4) {
    const TBlob& b = blobs[0];
    int expected = 7;
    int centre = 0;
    bool arrow = true;
    for (const auto& [y, span] : b.Rows) {
      const int width = span.second - span.first + 1;
      if (expected == 7) centre = span.first + 3;
      arrow = arrow && width == expected && span.first + (width - 1) / 2 == centre && b.Pixels == 16;
      expected -= 2;
    }
    if (arrow) return "arrow";
  }
  if (blobs.size() == 3 && std::all_of(blobs.begin(), blobs.end(), [&](const TBlob& B) {
        return B.Pixels == 4 && B.Right - B.Left == 1 && B.Bottom - B.Top == 1 && B.Top == blobs[0].Top;
      }))
    return "dots";
  return "other (" + std::to_string(blobs.size()) + " blobs)";
}

}  // namespace nvcl_test
