// Retracer's side of the exchange with the hooks in the host (the shared block's part for layout version 2):
// the marks of the reports taken, which spare the host repeated reports, and the search of the host's mail
// list carried out by the host's own thread. Used only with a library that knows the exchange, in the block
// and in the host; with any other, nothing here is touched and the program works as without it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "app/hook_library.h"
#include "host/host_view.h"
#include "win/handle.h"

namespace overhear {
struct TOverhearExchange;
}

namespace retracer {

class HookExchange final : public ListSearcher {
 public:
  // How long a search may take: the host must take the request within `takeMs` of waiting, and then move on
  // at least every `progressMs`; a search that ran `totalMs` is left to the reads.
  struct Limits {
    uint32_t takeMs = 1000;
    uint32_t progressMs = 1000;
    uint32_t totalMs = 20000;
  };

  explicit HookExchange(HookLibrary& hook) : hook_(hook) {}

  // Right after the hooks were installed for the host's list `hostList`.
  void Attach(WindowHandle hostList);
  void Detach();
  // A report of the hooks taken from the queue (it is handled at once). While the library knows the marks,
  // the host leaves out repeats of the report's class for kHoldMs after it; true when such a spell begins:
  // ReleaseHeld must then be called after kHoldMs (or at any sync point, earlier).
  static constexpr UINT kHoldMs = 50;
  bool ReportTaken(int32_t w, uint32_t l);
  // Ends the spells: the reports whose repeats the host left out meanwhile, to be handled once more.
  struct Report {
    int32_t w;
    uint32_t l;
  };
  std::vector<Report> ReleaseHeld();

  Answer Search(HostView& view, const ListQuery& query, int& row) override;
  void SetLimits(const Limits& limits) { limits_ = limits; }

  // What the host's thread reported of the last search: slices, the longest in microseconds, rows read.
  struct Figures {
    uint32_t slices = 0, longestUs = 0, rowsRead = 0;
  };
  Figures lastFigures() const { return figures_; }

 private:
  // The exchange when the library that filled the block and the hooks in the host both know it.
  overhear::TOverhearExchange* Usable() const;

  HookLibrary& hook_;
  win::Handle mapping_;
  win::MappedView view_;
  HWND list_ = nullptr;
  // Per class of report: held (its mark kept set) and the last report taken.
  bool held_[3] = {};
  Report last_[3] = {};
  // The hooks in the host never took a request since the attach: they come from an older library that the
  // host keeps loaded. No more requests until the next attach.
  bool hostTooOld_ = false;
  uint32_t nextId_ = 0;
  Limits limits_;
  Figures figures_;
};

}  // namespace retracer
