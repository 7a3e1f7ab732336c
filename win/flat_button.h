// A flat toolbar-style button that never takes the focus: a glyph, a raised edge under the mouse, a sunken
// one while pressed, a greyed glyph when disabled, and a hint shown as a tooltip.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "win/window.h"

namespace retracer::win {

// Draws a glyph with magenta as the transparent colour at `x`, `y`; when disabled, its shape is embossed in
// the system's shadow and highlight colours and the rest is left as it was.
void DrawGlyph(HDC dc, HBITMAP glyph, int x, int y, bool enabled);

class FlatButton : public Window {
 public:
  // `onClick`: a left click released over the button; `onMouseUp`: any button released over it (with the
  // button and the screen position), after onClick.
  std::function<void()> onClick;
  std::function<void(int button, POINT screen)> onMouseUp;

  bool CreateButton(HWND parent, int x, int y, int width, int height, HWND tooltip);
  void SetGlyph(HBITMAP glyph);  // not owned; magenta is transparent
  void SetHint(const std::string& hint);
  const std::string& hint() const { return hint_; }
  void SetEnabled(bool enabled);
  bool enabled() const { return enabled_; }
  void SetVisible(bool visible);
  bool visible() const;
  int tag = 0;

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC dc);
  HBITMAP glyph_ = nullptr;
  HWND tooltip_ = nullptr;
  std::string hint_;
  bool enabled_ = true;
  bool hot_ = false;
  bool pressed_ = false;
};

}  // namespace retracer::win
