// The hook library's part of the attach.
#include "app/hook_setup.h"

namespace retracer {

void InstallHooks(HookLibrary& hook, WindowHandle notify, const HostWindows& host, const TRetracerSettings& settings) {
  // Its result is not examined: without hooks the buttons and the timer still work.
  hook.InitDLL(notify, host.MainFrame, host.FolderTree, host.MailList, host.LastToolbar);
  hook.ChangeHookEnable(true);
  HandKeysToHook(hook, settings);
}

void HandKeysToHook(HookLibrary& hook, const TRetracerSettings& settings) {
  hook.ChangeKeyScan(settings.Keys);
  hook.ChangeMouseWheel(settings.MouseWheel);
}

}  // namespace retracer
