// The main window's components and the state of its buttons.
#include "app/form_controls_win.h"

#include <commctrl.h>

#include "resources/resource_ids.h"

namespace retracer {
namespace {

constexpr int kMemoLines = 51;
constexpr int kButtonSize = 26;

POINT PointOf(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

}  // namespace

void GripPanel::SetActive(bool activeCaption) {
  colour_ = GetSysColor(activeCaption ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  InvalidateRect(hwnd(), nullptr, FALSE);
  UpdateWindow(hwnd());
}

LRESULT GripPanel::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd(), &ps);
      RECT r;
      GetClientRect(hwnd(), &r);
      HBRUSH brush = CreateSolidBrush(colour_);
      FillRect(dc, &r, brush);
      DeleteObject(brush);
      EndPaint(hwnd(), &ps);
      return 0;
    }
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (onMouseDown) onMouseDown(msg == WM_LBUTTONDOWN ? 0 : 1, PointOf(lParam));
      return 0;
    case WM_RBUTTONUP: {
      POINT p = PointOf(lParam);
      ClientToScreen(hwnd(), &p);
      if (onRightUp) onRightUp(p);
      return 0;
    }
    default: return Default(msg, wParam, lParam);
  }
}

void FormControls::Create(HWND form) {
  form_ = form;
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  FTooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form, nullptr, instance,
                             nullptr);
  SystemPanel.Create("TRetracerPanel", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 10, 25, form, nullptr);

  FBitmapArrowLeft.reset(LoadBitmapA(instance, "BitmapArrowLeft"));
  FBitmapBookmark.reset(LoadBitmapA(instance, "BitmapBookmark"));
  struct {
    win::FlatButton& button;
    int left;
    const char* hint;
  } buttons[] = {{BackButton, 10, "Back"}, {NextButton, 36, "Next"}, {MarkButton, 62, "BookMark"},
                 {ThreadButton, 88, "Thread Repair"}};
  for (auto& b : buttons) {
    b.button.CreateButton(form, b.left, 0, kButtonSize, kButtonSize, FTooltip);
    b.button.SetHint(b.hint);
    b.button.SetEnabled(false);
  }
  BackButton.SetGlyph(FBitmapArrowLeft.get());
  MarkButton.SetGlyph(FBitmapBookmark.get());

  HistoryMemo = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                                WS_CHILD | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL |
                                    ES_AUTOVSCROLL,
                                5, 32, 164, 153, form, nullptr, instance, nullptr);
  FMemoFont.reset(CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Times New Roman"));
  SendMessageA(HistoryMemo, WM_SETFONT, reinterpret_cast<WPARAM>(FMemoFont.get()), FALSE);

  // The menu pictures: one strip of 16 x 16 images, magenta transparent.
  BookmarkImageList.reset(ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 18, 4));
  if (HBITMAP strip = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_MENU_IMAGES))) {
    ImageList_AddMasked(BookmarkImageList.get(), strip, RGB(255, 0, 255));
    DeleteObject(strip);
  }
}

void FormControls::LoadGlyphs() {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  FBitmapArrowRight.reset(LoadBitmapA(instance, "BitmapArrowRight"));
  FBitmapArrowDown.reset(LoadBitmapA(instance, "BitmapArrowDown"));
  FBitmapThreadReady.reset(LoadBitmapA(instance, "BitmapThreadReady"));
  FBitmapThreadEmpty.reset(LoadBitmapA(instance, "BitmapThreadEmpty"));
  NextButton.SetGlyph(FBitmapArrowRight.get());
  ThreadButton.SetGlyph(FBitmapThreadEmpty.get());
}

void FormControls::ApplyButtonLayout(bool useThreadRepair, bool debugMode) {
  if (!ThreadButton.hwnd()) return;
  ThreadButton.SetVisible(useThreadRepair);
  const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  if (debugMode) {
    ShowWindow(HistoryMemo, SW_SHOWNA);
    SetWindowPos(form_, nullptr, 0, 0, kDesignWidth, kDesignHeight, flags);
    return;
  }
  ShowWindow(HistoryMemo, SW_HIDE);
  const int lastLeft = useThreadRepair ? 88 : 62;
  SetWindowPos(form_, nullptr, 0, 0, lastLeft + kButtonSize, kButtonSize, flags);
}

bool FormControls::UpdateButtons(const History& history, bool threadMarked) {
  BackButton.SetEnabled(history.BackEnabled());
  NextButton.SetEnabled(true);
  const bool nextMode = history.HasNext();
  const char* hint = nextMode ? "Next" : "UnreadJump";
  if (NextButton.hint() != hint) {
    NextButton.SetGlyph(nextMode ? FBitmapArrowRight.get() : FBitmapArrowDown.get());
    NextButton.SetHint(hint);
  }
  MarkButton.SetEnabled(true);
  const int threadTag = threadMarked ? 2 : 1;
  if (ThreadButton.tag != threadTag) {
    ThreadButton.SetGlyph(threadMarked ? FBitmapThreadReady.get() : FBitmapThreadEmpty.get());
    ThreadButton.tag = threadTag;
  }
  // The right-click menu opens on the button; its left click is thread correction's, once that is built.
  ThreadButton.SetEnabled(true);
  return nextMode;
}

void FormControls::DisableButtons() {
  BackButton.SetEnabled(false);
  NextButton.SetEnabled(false);
  MarkButton.SetEnabled(false);
  ThreadButton.SetEnabled(false);
}

void FormControls::AddLogLine(const std::string& line) {
  if (static_cast<int>(FMemoLines.size()) >= kMemoLines) FMemoLines.pop_front();
  FMemoLines.push_back(line);
  std::string text;
  for (const std::string& l : FMemoLines) text += l + "\r\n";
  SetWindowTextA(HistoryMemo, text.c_str());
  SendMessageA(HistoryMemo, EM_LINESCROLL, 0, static_cast<LPARAM>(FMemoLines.size()));
  UpdateWindow(HistoryMemo);
}

}  // namespace retracer
