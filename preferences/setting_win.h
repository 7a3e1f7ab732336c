// TRetracerSetForm, the preferences dialog: four pages (Settings, Keys, Thread Correction, Misc.) over a copy
// of the settings, which go back to the caller only when the user leaves with OK. Two of its buttons act at
// once: the backup clean-up and Help.
#pragma once

#include <windows.h>

#include <array>

#include "preferences/setting.h"
#include "win/dialog.h"

namespace retracer {

class TRetracerSetForm final : public win::ModalDialog {
 public:
  TRetracerSetForm(PreferencesModel& model, Prompts& prompts);

  // The page whose help Help opens.
  int CurrentPage() const { return FPages.Selected(); }

 protected:
  INT_PTR OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool OnInit() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnNotify(NMHDR& header) override;
  bool ReadControls() override;

 private:
  // A page passes its controls' commands to the dialog, which knows the rules that span pages.
  class Page final : public win::DialogPage {
   public:
    Page(int templateId, TRetracerSetForm& form) : DialogPage(templateId), form_(form) {}

   protected:
    bool OnCommand(int id, int code, HWND control) override { return form_.PageCommand(id, code, control); }

   private:
    TRetracerSetForm& form_;
  };

  bool PageCommand(int id, int code, HWND control);
  HWND Control(int id) const;  // a control of any page
  bool IsChecked(int id) const;
  void Check(int id, bool checked);
  void EnableControl(int id, bool enabled);

  void FillControls();
  void FormShow();
  void UseThreadCheckClick();
  void AutoChangeCheckClick();
  void MarkShowAccountCheckClick();
  void KeyCombo0Change(int row);
  void AutoDeleteRBKCheckClick();
  void DeleteRBKButtonClick();
  void HelpButtonClick();
  void ClampTimeField(int id);
  int TimeValue(int id) const;

  PreferencesModel& FModel;
  Prompts& FPrompts;
  TRetracerSettings FShown;  // the settings as the controls were filled from them
  bool FFilling = false;     // the controls are being filled: the questions are not asked
  win::TabPages FPages;
  Page FSettingsPage, FKeysPage, FThreadPage, FMiscPage;
};

}  // namespace retracer
