// What the program hands the hook library when it attaches to the host and when the key bindings change.
#pragma once

#include "app/hook_library.h"
#include "app/settings.h"
#include "host/host_windows.h"

namespace retracer {

// Installs the hooks in the host: reports go to `notify`; the host's main window, folder tree and mail list
// are watched; while the host's last toolbar is shown the keys are the host's own. Then the reports are
// switched on and the keys and the wheel setting handed over.
void InstallHooks(HookLibrary& hook, WindowHandle notify, const HostWindows& host, const TRetracerSettings& settings);

// The 16 key slots and the wheel setting (at attach, and after the preferences are confirmed).
void HandKeysToHook(HookLibrary& hook, const TRetracerSettings& settings);

}  // namespace retracer
