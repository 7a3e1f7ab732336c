/*
 * Binds the property dialog to a PropertyDialogModel: OnInit copies the model into the controls
 * and ReadControls copies them back. The colour panel is an owner-drawn button. A click asks the
 * model's prompts for a colour, and WM_DRAWITEM paints the panel in colour_, the colour held while
 * the dialog is open. chosen_ makes sure that the model's colour is replaced only when a colour
 * was confirmed. The Message-Id box always opens unchecked and can be ticked only when the model
 * allows it.
 */
#include "tools/property_form_win.h"

#include "app/help_win.h"
#include "resources/resource_ids.h"

namespace retracer {

// The model is held by reference, so it must outlive the dialog.
TRetracerPropForm::TRetracerPropForm(PropertyDialogModel& model) : ModalDialog(IDD_PROPERTY), model_(model) {}

bool TRetracerPropForm::OnInit() {
  SetRadio(IDC_PROP_PRIORITY_FIRST, IDC_PROP_PRIORITY_LAST, model_.PriorityIndex);
  SetCheck(IDC_PROP_REPLY, model_.Reply);
  SetCheck(IDC_PROP_RESENT, model_.Resent);
  // Only the low 24 bits, the RGB part that CreateSolidBrush paints, are shown.
  colour_ = model_.Color & 0xFFFFFFu;
  SetCheck(IDC_PROP_FABRICATE, false);
  Enable(IDC_PROP_FABRICATE, model_.FabricateEnabled);
  return true;
}

bool TRetracerPropForm::OnCommand(int id, int code, HWND control) {
  // A double click counts as a click too, so quick repeated clicks each open the colour dialog.
  if (id == IDC_PROP_COLOR && (code == BN_CLICKED || code == BN_DOUBLECLICKED)) {
    ColorPanelClick();
    return true;
  }
  if (id == IDC_PROP_HELP && code == BN_CLICKED) {
    HelpButtonClick();
    return true;
  }
  // Every other command, OK and Cancel among them, goes to the base dialog.
  return ModalDialog::OnCommand(id, code, control);
}

INT_PTR TRetracerPropForm::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // For WM_DRAWITEM, wParam holds the id of the control to paint.
  if (msg == WM_DRAWITEM && wParam == IDC_PROP_COLOR) {
    PaintColorPanel(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  return ModalDialog::OnMessage(msg, wParam, lParam);
}

bool TRetracerPropForm::ReadControls() {
  model_.PriorityIndex = RadioIndex(IDC_PROP_PRIORITY_FIRST, IDC_PROP_PRIORITY_LAST);
  model_.Reply = Checked(IDC_PROP_REPLY);
  model_.Resent = Checked(IDC_PROP_RESENT);
  // A value the panel could not show (more than 24 bits) stays as it was unless a colour was chosen.
  if (chosen_) model_.Color = colour_;
  // A box that is checked but disabled does not count.
  model_.Fabricate = model_.FabricateEnabled && Checked(IDC_PROP_FABRICATE);
  return true;
}

void TRetracerPropForm::ColorPanelClick() {
  // Without prompts a click does nothing, not even a repaint.
  if (!model_.prompts) return;
  if (const auto chosen = model_.prompts->ChooseColour(colour_)) {
    colour_ = *chosen & 0xFFFFFFu;
    chosen_ = true;
  }
  // The panel is repainted even when the colour dialog was cancelled.
  InvalidateRect(Item(IDC_PROP_COLOR), nullptr, TRUE);
}

void TRetracerPropForm::HelpButtonClick() { help::Topic(hwnd(), kPropertyHelpContext); }

void TRetracerPropForm::PaintColorPanel(const DRAWITEMSTRUCT& item) const {
  RECT r = item.rcItem;
  const HDC dc = item.hDC;
  // The brush is deleted right after the fill so that each paint frees the GDI object it created.
  const HBRUSH fill = CreateSolidBrush(colour_);
  FillRect(dc, &r, fill);
  DeleteObject(fill);
  // The edge is sunken while the button is pressed and raised otherwise.
  DrawEdge(dc, &r, (item.itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  char caption[64] = "";
  GetWindowTextA(item.hwndItem, caption, sizeof caption);
  SetBkMode(dc, TRANSPARENT);
  const bool enabled = !(item.itemState & ODS_DISABLED);
  // Disabled text is grey. Otherwise the caption rule, applied to the panel colour, picks
  // highlight text or window text so the caption stays readable.
  SetTextColor(dc, GetSysColor(!enabled                                 ? COLOR_GRAYTEXT
                               : ColourCaptionInHighlightText(colour_) ? COLOR_HIGHLIGHTTEXT
                                                                       : COLOR_WINDOWTEXT));
  DrawTextA(dc, caption, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (item.itemState & ODS_FOCUS) {
    // The focus rectangle sits 3 pixels inside the edge.
    InflateRect(&r, -3, -3);
    DrawFocusRect(dc, &r);
  }
}

}  // namespace retracer
