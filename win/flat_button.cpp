// Flat buttons.
#include "win/flat_button.h"

#include <commctrl.h>

namespace retracer::win {
namespace {

// Pixels of exactly this colour are left undrawn when a glyph is enabled, and become the
// background of the mask when it is disabled.
constexpr COLORREF kTransparent = RGB(255, 0, 255);

}  // namespace

void DrawGlyph(HDC dc, HBITMAP glyph, int x, int y, bool enabled) {
  BITMAP bm{};
  // A null glyph, or one GetObject cannot describe, draws nothing; the drawn size is the bitmap's
  // own.
  if (!glyph || !GetObject(glyph, sizeof bm, &bm)) return;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, glyph);
  if (enabled) {
    TransparentBlt(dc, x, y, bm.bmWidth, bm.bmHeight, source, 0, 0, bm.bmWidth, bm.bmHeight, kTransparent);
  } else {
    // A monochrome mask of the glyph's visible pixels, drawn embossed in the system's disabled colours.
    HDC maskDc = CreateCompatibleDC(dc);
    HBITMAP mask = CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    // In a colour-to-monochrome BitBlt, the source's background colour decides which pixels turn
    // white.
    SetBkColor(source, kTransparent);
    BitBlt(maskDc, 0, 0, bm.bmWidth, bm.bmHeight, source, 0, 0, SRCCOPY);  // transparent -> white, rest black
    auto stamp = [&](int dx, int dy, int colour) {
      HBRUSH brush = GetSysColorBrush(colour);
      HGDIOBJ oldBrush = SelectObject(dc, brush);
      // With white as background and black as text colour, the monochrome mask's bits reach the
      // raster operation unchanged.
      SetBkColor(dc, RGB(255, 255, 255));
      SetTextColor(dc, RGB(0, 0, 0));
      // Where the mask is black (the glyph), paint the brush; where it is white, keep what is there (PSDPxax).
      BitBlt(dc, x + dx, y + dy, bm.bmWidth, bm.bmHeight, maskDc, 0, 0, 0x00B8074A);
      SelectObject(dc, oldBrush);
    };
    // The highlight goes down and right by one pixel, then the shadow covers it at the glyph's
    // place, so only a highlight rim shows and the shape looks embossed.
    stamp(1, 1, COLOR_BTNHIGHLIGHT);
    stamp(0, 0, COLOR_BTNSHADOW);
    // The mask is deselected before it is deleted, since a bitmap still selected into a DC cannot
    // be deleted.
    SelectObject(maskDc, oldMask);
    DeleteObject(mask);
    DeleteDC(maskDc);
  }
  // The glyph is only deselected, never deleted: the button does not own it.
  SelectObject(source, old);
  DeleteDC(source);
}

bool FlatButton::CreateButton(HWND parent, int x, int y, int width, int height, HWND tooltip) {
  // With TTF_IDISHWND the tool is identified by the button's window (uId) under the parent.
  // TTF_SUBCLASS lets the tooltip see the button's mouse messages. The text stays empty until
  // SetHint.
  tooltip_ = tooltip;
  if (!Create("RetracerFlatButton", "", WS_CHILD | WS_VISIBLE, 0, x, y, width, height, parent, nullptr)) return false;
  if (tooltip_) {
    TOOLINFOA ti{};
    ti.cbSize = TTTOOLINFOA_V1_SIZE;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = parent;
    ti.uId = reinterpret_cast<UINT_PTR>(hwnd());
    ti.lpszText = const_cast<char*>("");
    SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  }
  return true;
}

void FlatButton::SetGlyph(HBITMAP glyph) {
  glyph_ = glyph;
  InvalidateRect(hwnd(), nullptr, TRUE);
}

void FlatButton::SetHint(const std::string& hint) {
  hint_ = hint;
  SetWindowTextA(hwnd(), hint_.c_str());  // the window text names the button for accessibility tools
  if (!tooltip_) return;
  TOOLINFOA ti{};
  ti.cbSize = TTTOOLINFOA_V1_SIZE;
  ti.hwnd = GetParent(hwnd());
  ti.uId = reinterpret_cast<UINT_PTR>(hwnd());
  // The tooltip keeps this pointer into hint_, which the member keeps alive. hwnd and uId must
  // match the pair registered in CreateButton.
  ti.lpszText = hint_.data();
  SendMessageA(tooltip_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
}

void FlatButton::SetEnabled(bool enabled) {
  // Disabling clears hot_ and pressed_, so a later enable shows no leftover edge.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  EnableWindow(hwnd(), enabled);
  if (!enabled) hot_ = pressed_ = false;
  InvalidateRect(hwnd(), nullptr, TRUE);
}

// SW_SHOWNA shows the button without activating it.
void FlatButton::SetVisible(bool visible) { ShowWindow(hwnd(), visible ? SW_SHOWNA : SW_HIDE); }

bool FlatButton::visible() const { return (GetWindowLongA(hwnd(), GWL_STYLE) & WS_VISIBLE) != 0; }

void FlatButton::Paint(HDC dc) {
  RECT r;
  GetClientRect(hwnd(), &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (enabled_ && (hot_ || pressed_)) DrawEdge(dc, &r, pressed_ ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  const int offset = pressed_ ? 1 : 0;
  // The glyph is centred as a 16x16 picture and moves one pixel down and right while pressed. A
  // 24x22 client area puts it at 4,3, or at 5,4 when pressed.
  DrawGlyph(dc, glyph_, (r.right - 16) / 2 + offset, (r.bottom - 16) / 2 + offset, enabled_);
}

LRESULT FlatButton::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd(), &ps);
      Paint(dc);
      EndPaint(hwnd(), &ps);
      return 0;
    }
    // Paint fills the whole client area itself, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    // A click does not activate the button's window, so the focus stays where it was.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_MOUSEMOVE:
      // Leave tracking is requested once per entry; WM_MOUSELEAVE clears hot_ so that the next
      // move requests it again.
      if (enabled_ && !hot_) {
        hot_ = true;
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd(), 0};
        TrackMouseEvent(&tme);
        InvalidateRect(hwnd(), nullptr, FALSE);
      }
      return 0;
    case WM_MOUSELEAVE:
      hot_ = false;
      InvalidateRect(hwnd(), nullptr, FALSE);
      return 0;
    // The second press of a double click (the class takes double clicks) is a press of its own: a user
    // who clicks twice in quick succession means two clicks.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      // Capture makes the release arrive here even outside the button. Only the left button sets
      // pressed_, so only it shows the sunken edge.
      if (enabled_) {
        SetCapture(hwnd());
        if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) pressed_ = true;
        InvalidateRect(hwnd(), nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      // State and capture are reset even when disabled. onClick needs a left press that started on
      // this button: a left release after a press elsewhere fires nothing.
      const bool wasPressed = pressed_;
      pressed_ = false;
      if (GetCapture() == hwnd()) ReleaseCapture();
      InvalidateRect(hwnd(), nullptr, FALSE);
      if (!enabled_) return 0;
      // Under capture, the point can lie left of or above the button, so the coordinates are read
      // as signed shorts.
      POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      RECT r;
      GetClientRect(hwnd(), &r);
      if (!PtInRect(&r, p)) return 0;
      ClientToScreen(hwnd(), &p);
      if (msg == WM_LBUTTONUP && wasPressed && onClick) onClick();
      // The button number is 0 for left and 1 for right, with the release point in screen
      // coordinates.
      if (onMouseUp) onMouseUp(msg == WM_LBUTTONUP ? 0 : 1, p);
      return 0;
    }
    default: return Default(msg, wParam, lParam);
  }
}

}  // namespace retracer::win
