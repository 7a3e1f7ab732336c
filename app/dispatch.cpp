// The dispatch of the hook library's reports, in the order its cases are tested.
#include "app/dispatch.h"

namespace retracer {
namespace {

constexpr uint32_t kMouseMove = 0x0200, kNcMouseMove = 0x00A0, kKeyDown = 0x0100;
constexpr int32_t kPaint = 0x000F, kLButtonUp = 0x0202, kCommand = 0x0111, kSysCommand = 0x0112;
constexpr int32_t kQueryEndSession = 0x0011, kEndSession = 0x0016, kKickIdle = 0x036A;
constexpr uint32_t kScClose = 0xF060;

bool Ignored(uint32_t l) { return l == kMouseMove || l == kNcMouseMove || l == kKeyDown; }

}  // namespace

void HandleHookMessage(DispatchTarget& t, int32_t w, uint32_t l) {
  // A report of a host the program has let go: there is no host to show the window beside or to act on.
  if (!t.Attached()) return;
  if (w == static_cast<int32_t>(kNcMouseMove) || w == hnSearchDone) return;
  if (w == hnKey) {
    // A key runs its command once, on its release; the press and repeats only announce it.
    if ((l & kKeyReleased) == 0) return;
    const int slot = static_cast<int>(l & 0xFF);
    if (slot > kcHelp) return;
    const auto command = static_cast<TKeyCommand>(slot);
    if (t.CommandAvailable(command)) t.RunCommand(command);
    return;
  }
  if (w == hnTreeMessage) {
    if (!Ignored(l)) t.ObserveFolder();
    return;
  }
  if (w == hnListMessage || w == kCommand) {
    if (!Ignored(l)) t.ObserveSelection();
    if (w == kCommand) t.DockToHost();
    return;
  }
  if (w == hnHostEvent) {
    switch (l) {
      case 0: t.ShowMainWindow(false); break;
      case 1:
      case 3: t.DockToHost(); break;
      case 2: t.DetachFromHost(); break;
      default: break;
    }
    return;
  }
  if (w == static_cast<int32_t>(kMouseMove)) {
    t.DockToHost();
    return;
  }
  if (w == kPaint || w == kLButtonUp) {
    t.DockToHost();
    t.KeepAboveHost();
    t.ShowMainWindow(t.GetHostState() != 0);
    return;
  }
  if ((w == kSysCommand && l == kScClose) || w == kQueryEndSession || w == kEndSession) t.DetachFromHost();
  if (w == kKickIdle) t.KeepAboveHost();
  t.DockToHost();
}

}  // namespace retracer
