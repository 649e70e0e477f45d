// What a small button glyph shows, read from its pixels: the pixels that differ from the
// picture's most frequent one (its ground), taken apart into 4-connected blobs, named by their
// shape: the drop-down arrow (one solid blob whose rows narrow downward to a point, each
// centred under the first: rows 7, 5, 3 and 1 pixels wide at 96 dpi), the browse button's three
// dots (three solid squares of one size on one row: 2 x 2 at 96 dpi) or anything else. The
// shapes are those of any resolution: a glyph scaled for the screen keeps its name.
#pragma once

#include "platform/graphics/Surface.h"

#include <algorithm>
#include <cstdlib>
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
  if (blobs.size() == 1 && blobs[0].Rows.size() >= 4) {
    const TBlob& b = blobs[0];
    // Twice the centre of a row (left + right), so that an even width has one too.
    const int centre = b.Rows.begin()->second.first + b.Rows.begin()->second.second;
    int previous = b.Right - b.Left + 2, sum = 0, y = b.Top;
    bool arrow = true;
    for (const auto& [row, span] : b.Rows) {
      const int width = span.second - span.first + 1;
      arrow = arrow && row == y++ && width <= previous && std::abs(span.first + span.second - centre) <= 1;
      previous = width;
      sum += width;
    }
    const int first = b.Rows.begin()->second.second - b.Rows.begin()->second.first + 1;
    if (arrow && sum == b.Pixels && first >= 5 && previous <= 2) return "arrow";
  }
  if (blobs.size() == 3 && std::all_of(blobs.begin(), blobs.end(), [&](const TBlob& B) {
        const int side = B.Right - B.Left + 1;
        return B.Bottom - B.Top + 1 == side && B.Pixels == side * side && side == blobs[0].Right - blobs[0].Left + 1 &&
               B.Top == blobs[0].Top;
      }))
    return "dots";
  return "other (" + std::to_string(blobs.size()) + " blobs)";
}

}  // namespace nvcl_test
