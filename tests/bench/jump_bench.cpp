// What a jump to a mail costs in a large folder of the stand-in host: by item data, by date and size, by
// subject and size, each beside the bare cost of the same cross-process reads made in the same run.
// Prints figures only.
//
//   jump_bench.exe <data folder>        (scripts/bench-jump makes a folder of 10,000 mails and runs it)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host/host_windows_win.h"
#include "host/jump.h"
#include "host/readers.h"
#include "host/remote_host_view_win.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/hostsim_client.h"

namespace {

using namespace retracer;

struct Quiet : JumpEvents {
  void FolderChanging() override {}
  void RootSwitched() override {}
  void AddLogLine(const std::string&) override {}
};

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The median of `runs` timings of `work`, in milliseconds.
double Median(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double start = Now();
    work();
    times.push_back(Now() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: jump_bench <data folder>\n");
    return 2;
  }
  e2e::TempFolder place;
  const std::string home = place.path() + "home";
  if (!e2e::CopyTree(argv[1], home)) return 1;
  e2e::Process host(e2e::BinDir() + "HOSTSIM.EXE", "/data \"" + home + "\"");
  if (!e2e::WaitUntil([&] { return e2e::HostSimChannel::Find(host.id()) != nullptr; }, 600000)) return 1;

  HostWindows windows;
  FindHostWindows(windows);
  RemoteMemoryFunctions functions;
  functions.VirtualAllocEx = &::VirtualAllocEx;
  functions.VirtualFreeEx = &::VirtualFreeEx;
  RemoteHostView view(windows, functions, nullptr);
  const int rows = view.ListItemCount();
  const int target = rows - 1;
  const TreeItem folder = GetSelectedFolderItem(view);
  MailRef m = {GetFolderPath(view, folder), GetItemParam(view, target), GetListKey(view, target),
               GetSubjectColumn(view, target)};
  std::printf("folder %s, %d rows; the mail of row %d (%s)\n", m.Folder.c_str(), rows, target, m.ListKey.c_str());

  Quiet quiet;
  JumpState state;
  const int runs = 5;
  // The jump is made to the last row, the farthest a search by key goes.
  auto jump = [&](const MailRef& to) {
    return [&, to] {
      JumpToMail(view, to, state, quiet);
      if (state.FLastMailIndex < 0) std::printf("  (not found)\n");
    };
  };
  // The bare reads: one text column of every row up to the target through one buffer.
  auto readColumn = [&](int subItem) {
    return [&, subItem] {
      HostView::BufferHold hold(view);
      for (int r = 0; r <= target; ++r) view.ListSubItemText(r, subItem, 1024);
    };
  };

  const double byParam = Median(runs, jump(m));
  const double oneRead = Median(runs, [&] { GetItemParam(view, target); });
  MailRef byKey = m;
  byKey.ItemParam = -1;
  const double byDate = Median(runs, jump(byKey));
  const double dates = Median(runs, readColumn(3));
  MailRef bySubject = byKey;
  bySubject.ListKey = m.ListKey.substr(m.ListKey.find('@'));
  const double bySubjectTime = Median(runs, jump(bySubject));
  const double subjects = Median(runs, readColumn(1));

  std::printf("%-34s %12s %34s %12s %8s\n", "jump (median of 5)", "ms", "bare cross-process reads", "ms", "ratio");
  std::printf("%-34s %12.2f %34s %12.2f %8.2f\n", "by item data", byParam, "one row's item data", oneRead,
              byParam / oneRead);
  std::printf("%-34s %12.1f %34s %12.1f %8.2f\n", "by date and size", byDate,
              ("date column of " + std::to_string(target + 1) + " rows").c_str(), dates, byDate / dates);
  std::printf("%-34s %12.1f %34s %12.1f %8.2f\n", "by subject and size", bySubjectTime,
              ("subject column of " + std::to_string(target + 1) + " rows").c_str(), subjects,
              bySubjectTime / subjects);
  return 0;
}
