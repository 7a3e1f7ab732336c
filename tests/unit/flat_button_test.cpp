// The flat button's glyph as the system draws it, enabled and greyed.
#include <windows.h>

#include <gtest/gtest.h>

#include "win/flat_button.h"

namespace retracer {
namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kFace = RGB(10, 20, 30);

// A 16x16 glyph: magenta (transparent) with a dark 4x4 square at 6,6.
HBITMAP SquareGlyph(HDC screen) {
  HBITMAP glyph = CreateCompatibleBitmap(screen, 16, 16);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, glyph);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) SetPixel(dc, x, y, x >= 6 && x < 10 && y >= 6 && y < 10 ? RGB(0, 0, 128) : kMagenta);
  SelectObject(dc, old);
  DeleteDC(dc);
  return glyph;
}

// A greyed glyph is its shape in the shadow colour (its highlight one pixel lower right) on the face left as it
// was, never the face painted over with a hole in the glyph's shape.
TEST(FlatButton, AGreyedGlyphIsItsShapeOnTheFace) {
  HDC screen = GetDC(nullptr);
  HBITMAP glyph = SquareGlyph(screen);
  HBITMAP target = CreateCompatibleBitmap(screen, 20, 20);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, target);
  const auto fill = [&] {
    HBRUSH face = CreateSolidBrush(kFace);
    RECT all{0, 0, 20, 20};
    FillRect(dc, &all, face);
    DeleteObject(face);
  };
  const COLORREF shadow = GetNearestColor(dc, GetSysColor(COLOR_BTNSHADOW));
  const COLORREF highlight = GetNearestColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));

  fill();
  win::DrawGlyph(dc, glyph, 2, 2, false);
  EXPECT_EQ(GetPixel(dc, 2 + 7, 2 + 7), shadow);           // inside the shape
  EXPECT_EQ(GetPixel(dc, 2 + 10, 2 + 10), highlight);      // the highlight's corner below right of it
  EXPECT_EQ(GetPixel(dc, 2 + 1, 2 + 1), kFace);            // the transparent part of the glyph
  EXPECT_EQ(GetPixel(dc, 0, 0), kFace);                    // outside the glyph

  fill();
  win::DrawGlyph(dc, glyph, 2, 2, true);
  EXPECT_EQ(GetPixel(dc, 2 + 7, 2 + 7), RGB(0, 0, 128));
  EXPECT_EQ(GetPixel(dc, 2 + 1, 2 + 1), kFace);

  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(target);
  DeleteObject(glyph);
  ReleaseDC(nullptr, screen);
}

}  // namespace
}  // namespace retracer
