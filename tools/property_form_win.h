// TRetracerPropForm, the mail property dialog: the priority group, the replied and resent marks, the colour
// panel that opens the system's colour dialog, and the box that adds a made-up Message-Id.
#pragma once

#include "tools/mail_property.h"
#include "win/dialog.h"

namespace retracer {

class TRetracerPropForm final : public win::ModalDialog {
 public:
  explicit TRetracerPropForm(PropertyDialogModel& model);

  // The colour the panel shows now.
  uint32_t PanelColour() const { return colour_; }

 protected:
  INT_PTR OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool OnInit() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool ReadControls() override;

 private:
  void ColorPanelClick();
  void HelpButtonClick();
  // The panel: raised, filled with its colour, its caption in the colour the caption rule gives.
  void PaintColorPanel(const DRAWITEMSTRUCT& item) const;

  PropertyDialogModel& model_;
  uint32_t colour_ = 0;
  bool chosen_ = false;  // a colour was confirmed in the colour dialog
};

}  // namespace retracer
