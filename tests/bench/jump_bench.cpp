// What a jump to a mail costs in a large folder of the stand-in host: by item data, by date and size, by
// subject and size, each beside the bare cost of the same cross-process reads made in the same run. The
// jumps check the row they take (its key and subject after a hit by item data, the other column after a
// key match), which costs one more row read for each row that matches. The jumps by key are timed once more
// with the search carried out by the host's own thread (OVERHEAR.DLL's hooks installed on the stand-in), with
// the longest slice the host's thread spent on it at once. Prints figures only.
//
//   jump_bench.exe <data folder> [--in-host-only]
//   (scripts/bench-jump makes a folder of 10,000 mails, or as many as it is given, and runs it)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/hook_exchange_win.h"
#include "app/hook_library_win.h"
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

// The view the jumps use, counting the list texts they read (one jump's figure, untimed).
class CountingView final : public HostView {
 public:
  explicit CountingView(HostView& inner) : inner_(inner) {}
  int textReads = 0;

  bool TreeIsWindow() override { return inner_.TreeIsWindow(); }
  TreeItem TreeGetNextItem(TreeRelation r, TreeItem item) override { return inner_.TreeGetNextItem(r, item); }
  std::string TreeItemText(TreeItem item) override { return inner_.TreeItemText(item); }
  void TreeEnsureVisible(TreeItem item) override { inner_.TreeEnsureVisible(item); }
  bool TreeSelectItem(TreeItem item) override { return inner_.TreeSelectItem(item); }
  bool ListIsWindow() override { return inner_.ListIsWindow(); }
  int ListItemCount() override { return inner_.ListItemCount(); }
  int ListGetNextItem(int start, int flags) override { return inner_.ListGetNextItem(start, flags); }
  std::string ListSubItemText(int row, int subItem, int bufferBytes) override {
    ++textReads;
    return inner_.ListSubItemText(row, subItem, bufferBytes);
  }
  int32_t ListItemParam(int row) override { return inner_.ListItemParam(row); }
  int ListFindParam(int32_t param) override { return inner_.ListFindParam(param); }
  void ListEnsureVisible(int row) override { inner_.ListEnsureVisible(row); }
  void ListSetRowState(int row, bool on) override { inner_.ListSetRowState(row, on); }
  bool DateLabelKnown() override { return inner_.DateLabelKnown(); }
  bool SubjectLabelKnown() override { return inner_.SubjectLabelKnown(); }
  std::string DateLabelText(int bufferBytes) override { return inner_.DateLabelText(bufferBytes); }
  std::string SubjectLabelText(int bufferBytes) override { return inner_.SubjectLabelText(bufferBytes); }
  bool HostModal() override { return inner_.HostModal(); }
  void WaitForEvents(uint32_t maxMs) override { inner_.WaitForEvents(maxMs); }
  uint32_t TickCount() override { return inner_.TickCount(); }

 protected:
  void AcquireBuffer() override {
    if (depth_++ == 0) hold_.emplace(inner_);
  }
  void ReleaseBuffer() override {
    if (--depth_ == 0) hold_.reset();
  }

 private:
  HostView& inner_;
  int depth_ = 0;
  std::optional<HostView::BufferHold> hold_;
};

void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Retracer's window for the hooks' reports.
HWND MakeNotifyWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "JumpBenchRetracer";
  RegisterClassA(&wc);
  return CreateWindowExA(0, wc.lpszClassName, "Retracer stand-in", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                         nullptr, wc.hInstance, nullptr);
}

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
    std::fprintf(stderr, "usage: jump_bench <data folder> [--in-host-only]\n");
    return 2;
  }
  const bool inHostOnly = argc > 2 && std::string(argv[2]) == "--in-host-only";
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
  RemoteHostView view(windows, functions, PumpMessages);
  const int rows = view.ListItemCount();
  // The jumps go to the last rows, the farthest a search by key goes: the last mail has no date (found by
  // subject and size), the one before it has one.
  const int undated = rows - 1, target = rows - 2;
  const TreeItem folder = GetSelectedFolderItem(view);
  const MailRef m = ReadCurrentMail(view, folder, target);
  MailRef bySubject = ReadCurrentMail(view, folder, undated);
  bySubject.ItemParam = -1;
  std::printf("folder %s, %d rows; the mails of rows %d (%s) and %d (%s)\n", m.Folder.c_str(), rows, target,
              m.ListKey.c_str(), undated, bySubject.ListKey.c_str());

  Quiet quiet;
  JumpState state;
  const int runs = 5;
  auto jump = [&](const MailRef& to) {
    return [&, to] {
      if (!JumpToMail(view, to, state, quiet)) std::printf("  (not found)\n");
    };
  };
  // The bare reads: one text column of every row up to the target through one buffer.
  auto readColumn = [&](int subItem, int last) {
    return [&, subItem, last] {
      HostView::BufferHold hold(view);
      for (int r = 0; r <= last; ++r) view.ListSubItemText(r, subItem, kListTextBytes);
    };
  };

  // List texts one jump reads: the rows it scans, and the rows it checks (the candidates).
  auto reads = [&](const MailRef& to) {
    CountingView counting(view);
    JumpToMail(counting, to, state, quiet);
    return counting.textReads;
  };

  // The search inside the host: the hooks installed on it as Retracer installs them.
  BoundHookLibrary hook;
  HookExchange exchange(hook);
  const HWND notify = MakeNotifyWindow();
  if (hook.Bind((e2e::BinDir() + "OVERHEAR.DLL").c_str()) != BoundHookLibrary::BindResult::Bound ||
      !hook.InitDLL(win::HandleOf(notify), windows.MainFrame, windows.FolderTree, windows.MailList,
                    windows.LastToolbar)) {
    std::printf("cannot install the hooks of OVERHEAR.DLL on the stand-in\n");
    return 1;
  }
  hook.ChangeHookEnable(true);
  exchange.Attach(windows.MailList);
  struct InHost {
    double ms;
    int reads;
    HookExchange::Figures figures;
    uint32_t longestUs = 0, medianLongestUs = 0;
  };
  auto inHost = [&](const MailRef& to) {
    InHost r{};
    view.SetListSearcher(&exchange);
    std::vector<uint32_t> longest;
    r.ms = Median(runs, [&] {
      jump(to)();
      longest.push_back(exchange.lastFigures().longestUs);
    });
    std::sort(longest.begin(), longest.end());
    r.longestUs = longest.back();
    r.medianLongestUs = longest[longest.size() / 2];
    CountingView counting(view);
    counting.SetListSearcher(&exchange);
    JumpToMail(counting, to, state, quiet);
    r.reads = counting.textReads;
    r.figures = exchange.lastFigures();
    view.SetListSearcher(nullptr);
    return r;
  };
  MailRef byKeyInHost = m;
  byKeyInHost.ItemParam = -1;
  const InHost dateInHost = inHost(byKeyInHost), subjectInHost = inHost(bySubject);
  std::printf("%-34s %12s %12s %8s %12s %22s\n", "jump, searched by the host (med. 5)", "ms", "text reads",
              "slices", "rows read", "longest slice us med/max");
  for (const auto& [what, r] : {std::pair<const char*, const InHost&>{"by date and size", dateInHost},
                                {"by subject and size", subjectInHost}})
    std::printf("%-34s %12.2f %12d %8u %12u %15u/%6u\n", what, r.ms, r.reads, r.figures.slices, r.figures.rowsRead,
                r.medianLongestUs, r.longestUs);
  std::printf("text reads: the list texts Retracer still reads across processes (the row the host found,\n"
              "checked); longest slice: the longest the host's thread searched at once in one jump, the median\n"
              "and the largest of the runs (a slice the system interrupted counts its whole time)\n\n");
  exchange.Detach();
  hook.UnhookDLL();
  if (inHostOnly) return 0;

  const double byParam = Median(runs, jump(m));
  const double oneRead = Median(runs, [&] { GetItemParam(view, target); });
  MailRef byKey = m;
  byKey.ItemParam = -1;
  const double byDate = Median(runs, jump(byKey));
  const double dates = Median(runs, readColumn(3, target));
  const double bySubjectTime = Median(runs, jump(bySubject));
  const double subjects = Median(runs, readColumn(1, undated));
  const int paramReads = reads(m), dateReads = reads(byKey), subjectReads = reads(bySubject);

  std::printf("%-34s %12s %34s %12s %8s %12s\n", "jump (median of 5)", "ms", "bare cross-process reads", "ms",
              "ratio", "text reads");
  std::printf("%-34s %12.2f %34s %12.2f %8.2f %12d\n", "by item data", byParam, "one row's item data", oneRead,
              byParam / oneRead, paramReads);
  std::printf("%-34s %12.1f %34s %12.1f %8.2f %12d\n", "by date and size", byDate,
              ("date column of " + std::to_string(target + 1) + " rows").c_str(), dates, byDate / dates, dateReads);
  std::printf("%-34s %12.1f %34s %12.1f %8.2f %12d\n", "by subject and size", bySubjectTime,
              ("subject column of " + std::to_string(undated + 1) + " rows").c_str(), subjects,
              bySubjectTime / subjects, subjectReads);
  std::printf("text reads: the list texts one jump reads (a row scanned is one; a row that matches adds the\n"
              "size and the other column, one more than a search that does not check the other column)\n");
  return 0;
}
