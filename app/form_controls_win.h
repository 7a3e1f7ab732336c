// The main window's components: the grip, the four flat buttons, the trace memo, the hints and the pictures;
// the button layout and the buttons' state. The main window routes their events.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "navigation/history.h"
#include "win/flat_button.h"
#include "win/handle.h"
#include "win/window.h"

namespace retracer {

// The grip: a strip in the caption colour that drags the window and opens the program's menu.
class GripPanel final : public win::Window {
 public:
  std::function<void(int button, POINT client)> onMouseDown;  // 0 left, 1 right
  std::function<void(POINT screen)> onRightUp;
  void SetActive(bool activeCaption);

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  COLORREF colour_ = GetSysColor(COLOR_ACTIVECAPTION);
};

class FormControls {
 public:
  static constexpr int kDesignWidth = 176;
  static constexpr int kDesignHeight = 192;

  // Creates the components on the main window.
  void Create(HWND form);
  // The glyphs of Next and Thread Repair (loaded with the other bitmaps at the form's creation).
  void LoadGlyphs();

  // Thread Repair shows with "UseThreadRepair"; outside debug mode the memo hides and the window shrinks to
  // its button row.
  void ApplyButtonLayout(bool useThreadRepair, bool debugMode);
  // Enables and labels the buttons by the history and the thread-correction mark; the result is FNextMode
  // (true: Next goes forward in the history; false: Next is the host's Unread Jump).
  bool UpdateButtons(const History& history, bool threadMarked);
  void DisableButtons();
  // The grip in the colour of active (true) or inactive captions.
  void SetPanelActive(bool active) { SystemPanel.SetActive(active); }
  // Appends a line to the trace memo, which keeps the last 51.
  void AddLogLine(const std::string& line);
  HIMAGELIST Images() const { return BookmarkImageList.get(); }

  GripPanel SystemPanel;
  win::FlatButton BackButton, NextButton, MarkButton, ThreadButton;

 private:
  HWND form_ = nullptr;
  HWND HistoryMemo = nullptr;
  HWND FTooltip = nullptr;
  win::Font FMemoFont;
  std::deque<std::string> FMemoLines;
  win::ImageList BookmarkImageList;
  win::Bitmap FBitmapArrowLeft, FBitmapArrowRight, FBitmapArrowDown, FBitmapBookmark, FBitmapThreadReady,
      FBitmapThreadEmpty;
};

}  // namespace retracer
