// What the hook library costs the host: the time per message of a host process's thread with no hooks, with
// three do-nothing hooks (NULLHOOKS.DLL: CallNextHookEx only) and with OVERHEAR.DLL's hooks, both installed the
// way Retracer installs them: from another process, for the host's one thread. OVERHEAR.DLL is measured as
// Retracer runs it (reports on, and the marks of the exchange kept as Retracer keeps them, so that the hooks
// leave out repeated reports for a while) and with its reports switched off, which leaves what its procedures
// cost besides posting the reports. All in one run, alternating, with a few pieces of a hook call timed alone.
// Prints figures, asserts nothing.
// Run under Wine from the Windows build: scripts/wine-run <build>/win/bin/hook_bench.exe
// (the same program started with "host <name>" plays the host).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "hook/shared_block.h"

namespace {

constexpr int kMessagesPerRound = 2000;
constexpr int kRounds = 7;
constexpr int kPasses = 3;

// What the two processes share: the host's windows, the workload asked for and its result.
struct Exchange {
  HWND main, tree, list, other;
  volatile LONG requested;  // a Workload, set by the installer before it signals `go`
  double microseconds;      // set by the host before it signals `done`
};

enum Workload : LONG { kQuit, kQueued, kPeeked, kFocus };

constexpr UINT kRunMessage = WM_APP + 7;

double Now() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / frequency;
}

// Microseconds per call of `work`, the best of several rounds (the machine is shared; the best round is the
// one least disturbed).
double MicrosecondsPer(int calls, const std::function<void()>& work) {
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    const double start = Now();
    for (int i = 0; i < calls; ++i) work();
    best = std::min(best, (Now() - start) / calls * 1e6);
  }
  return best;
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void RegisterPlainClass() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "HookBenchWindow";
  RegisterClassA(&wc);
}

HWND MakeWindow(const char* title, HWND parent) {
  const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW;
  return CreateWindowExA(0, "HookBenchWindow", title, style, 0, 0, 200, 100, parent, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

std::string Name(const std::string& base, const char* suffix) { return base + "-" + suffix; }

// ---- Retracer's window: takes the reports and keeps the marks of the exchange as Retracer does -------------

UINT g_hookMessage = 0;
overhear::TOverhearExchange* g_exchange = nullptr;  // while OVERHEAR.DLL's hooks are measured
long g_reports = 0;
bool g_held[overhear::kReportClasses] = {};
constexpr UINT_PTR kHoldTimer = 1;
constexpr UINT kHoldMs = 50;  // as Retracer holds

LRESULT CALLBACK RetracerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == g_hookMessage && g_hookMessage != 0) {
    ++g_reports;
    const int32_t w = static_cast<int32_t>(wParam);
    const uint32_t cls = w == overhear::hnTreeMessage ? overhear::rcTree
                         : w == overhear::hnListMessage ? overhear::rcList
                         : w >= 0                       ? overhear::rcMain
                                                        : overhear::kReportClasses;
    // Handled at once; the mark stays for a while, and repeats meanwhile are left out and noted.
    if (g_exchange && cls < overhear::kReportClasses && !g_held[cls]) {
      g_held[cls] = true;
      SetTimer(hwnd, kHoldTimer, kHoldMs, nullptr);
    }
    return 0;
  }
  if (message == WM_TIMER && wParam == kHoldTimer) {
    KillTimer(hwnd, kHoldTimer);
    for (uint32_t cls = 0; cls < overhear::kReportClasses; ++cls) {
      if (!g_held[cls] || !g_exchange) continue;
      g_held[cls] = false;
      overhear::StoreWord(g_exchange->ReportPending[cls], 0);
      overhear::TakeWord(g_exchange->ReportRepeated[cls]);  // Retracer would handle the last report once more
    }
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// ---- The host process --------------------------------------------------------------------------------

// Posted messages taken from the queue and dispatched, a quarter each for the main window, the tree, the list
// and a window the hooks do not report.
double QueuedMessages(const Exchange& x) {
  const HWND targets[] = {x.main, x.tree, x.list, x.other};
  int next = 0;
  return MicrosecondsPer(kMessagesPerRound, [&] {
    PostMessageA(targets[next++ & 3], WM_USER + 1, 0, 0);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  });
}

// The same, taken as a host built on an application framework takes them: each message is looked at
// (PM_NOREMOVE) before it is taken, so the hooks see it twice.
double PeekedMessages(const Exchange& x) {
  const HWND targets[] = {x.main, x.tree, x.list, x.other};
  int next = 0;
  return MicrosecondsPer(kMessagesPerRound, [&] {
    PostMessageA(targets[next++ & 3], WM_USER + 1, 0, 0);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
      DispatchMessageA(&msg);
    }
  });
}

// Focus moving between two children: each change calls the CBT hook, which reports nothing for them.
double FocusChanges(const Exchange& x) {
  int next = 0;
  return MicrosecondsPer(kMessagesPerRound, [&] { SetFocus(++next & 1 ? x.tree : x.list); });
}

int RunHost(const std::string& name) {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, Name(name, "exchange").c_str());
  auto* x = mapping ? static_cast<Exchange*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
  HANDLE go = OpenEventA(EVENT_ALL_ACCESS, FALSE, Name(name, "go").c_str());
  HANDLE done = OpenEventA(EVENT_ALL_ACCESS, FALSE, Name(name, "done").c_str());
  if (!x || !go || !done) return 2;
  RegisterPlainClass();
  x->main = MakeWindow("Bench Host", nullptr);
  x->tree = MakeWindow("tree", x->main);
  x->list = MakeWindow("list", x->main);
  x->other = MakeWindow("other", x->main);
  SetEvent(done);
  for (;;) {
    // The queue is emptied between workloads too, as a host's message loop does.
    const DWORD w = MsgWaitForMultipleObjects(1, &go, FALSE, INFINITE, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (w != WAIT_OBJECT_0) continue;
    const LONG workload = x->requested;
    if (workload == kQuit) break;
    x->microseconds = workload == kQueued   ? QueuedMessages(*x)
                      : workload == kPeeked ? PeekedMessages(*x)
                                            : FocusChanges(*x);
    SetEvent(done);
  }
  DestroyWindow(x->main);
  return 0;
}

// ---- The installer ("Retracer") ----------------------------------------------------------------------------

using InitFn = bool(__stdcall*)(HWND, HWND, HWND, HWND, HWND);
using UnhookFn = bool(__stdcall*)();
using FlagFn = bool(__stdcall*)(bool);

struct Library {
  explicit Library(const char* name) : module(LoadLibraryA(name)) {
    if (!module) return;
    init = reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(module, "InitDLL")));
    unhook = reinterpret_cast<UnhookFn>(reinterpret_cast<void*>(GetProcAddress(module, "UnhookDLL")));
    hookEnable = reinterpret_cast<FlagFn>(reinterpret_cast<void*>(GetProcAddress(module, "ChangeHookEnable")));
  }
  ~Library() {
    if (module) FreeLibrary(module);
  }
  bool bound() const { return module && init && unhook; }
  HMODULE module;
  InitFn init = nullptr;
  UnhookFn unhook = nullptr;
  FlagFn hookEnable = nullptr;  // OVERHEAR.DLL only
};

// Waits for `event` while this thread, playing Retracer, takes the notifications posted to it meanwhile.
void PumpUntil(HANDLE event) {
  for (;;) {
    const DWORD w = MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (w == WAIT_OBJECT_0) return;
  }
}

struct Host {
  Exchange* x = nullptr;
  HANDLE go = nullptr, done = nullptr;
  PROCESS_INFORMATION process{};

  double Run(Workload workload) {
    x->requested = workload;
    SetEvent(go);
    PumpUntil(done);
    return x->microseconds;
  }
};

struct Figures {
  double queued = 1e30, peeked = 1e30, focus = 1e30;
  long queuedReports = 0, peekedReports = 0;  // reports posted to Retracer's window, over all rounds
};

void Row(const char* workload, double none, double idle, double ours, double quiet, double reportsPer) {
  std::printf("%-34s %9.2f %10.2f %9.2f %9.2f %9.2f %12.2f %12.2f %9.3f\n", workload, none, idle, ours, ours / none,
              ours / idle, quiet, quiet / idle, reportsPer);
}

int RunInstaller() {
  Library nullHooks("NULLHOOKS.DLL");
  Library overhear("OVERHEAR.DLL");
  if (!nullHooks.bound() || !overhear.bound() || !overhear.hookEnable) {
    std::printf("NULLHOOKS.DLL and OVERHEAR.DLL must sit beside the benchmark\n");
    return 1;
  }
  char base[64];
  std::snprintf(base, sizeof base, "HookBench-%lu", static_cast<unsigned long>(GetCurrentProcessId()));
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Exchange),
                                      Name(base, "exchange").c_str());
  Host host;
  host.x = mapping ? static_cast<Exchange*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
  host.go = CreateEventA(nullptr, FALSE, FALSE, Name(base, "go").c_str());
  host.done = CreateEventA(nullptr, FALSE, FALSE, Name(base, "done").c_str());
  if (!host.x || !host.go || !host.done) return 1;
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string command = std::string("\"") + self + "\" host " + base;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &host.process)) {
    std::printf("cannot start the host process\n");
    return 1;
  }
  if (WaitForSingleObject(host.done, 30000) != WAIT_OBJECT_0) {
    std::printf("the host process did not come up\n");
    return 1;
  }

  RegisterPlainClass();
  WNDCLASSA wc{};
  wc.lpfnWndProc = RetracerProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "HookBenchRetracer";
  RegisterClassA(&wc);
  HWND notify = CreateWindowExA(0, "HookBenchRetracer", "Retracer stand-in", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  g_hookMessage = RegisterWindowMessageA(overhear::kHookMessageName);
  HANDLE block = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, overhear::kSharedBlockName);
  void* blockView = block ? MapViewOfFile(block, FILE_MAP_ALL_ACCESS, 0, 0, overhear::kSharedBlockSize) : nullptr;
  auto measure = [&](Library* library, Figures& f, bool reports = true) {
    if (library && !library->init(notify, host.x->main, host.x->tree, host.x->list, nullptr)) {
      std::printf("cannot install the hooks\n");
      return false;
    }
    if (library && library->hookEnable) {
      library->hookEnable(reports);
      // The marks kept as Retracer keeps them, with a library that knows them.
      const auto* settings = static_cast<const overhear::TOverhearShared*>(blockView);
      if (settings && overhear::FilledLayoutVersion(*settings) >= 2) {
        g_exchange = overhear::ExchangeOf(blockView);
        overhear::StoreWord(g_exchange->ReportsAcknowledged, 1);
      }
    }
    g_reports = 0;
    f.queued = std::min(f.queued, host.Run(kQueued));
    f.queuedReports += g_reports;
    g_reports = 0;
    f.peeked = std::min(f.peeked, host.Run(kPeeked));
    f.peekedReports += g_reports;
    f.focus = std::min(f.focus, host.Run(kFocus));
    g_exchange = nullptr;
    for (bool& held : g_held) held = false;
    if (library) library->unhook();
    return true;
  };
  Figures none, idle, ours, quiet;
  // Alternating, so that a slow spell of the shared machine does not fall on one configuration only.
  for (int pass = 0; pass < kPasses; ++pass)
    if (!measure(nullptr, none) || !measure(&nullHooks, idle) || !measure(&overhear, ours) ||
        !measure(&overhear, quiet, false))
      return 1;

  // Pieces of a hook call, alone, on this thread: a report is a message posted to a window of another process,
  // whose thread takes it (here the host's thread, idle, no hooks installed any more).
  const double post = MicrosecondsPer(kMessagesPerRound, [&] { PostMessageA(host.x->other, WM_NULL, 0, 0); });
  const double isWindow = MicrosecondsPer(kMessagesPerRound, [&] { IsWindow(host.x->main); });

  host.x->requested = kQuit;
  SetEvent(host.go);
  WaitForSingleObject(host.process.hProcess, 5000);
  DestroyWindow(notify);

  std::printf("hook cost per host message, microseconds (best of %d rounds of %d; hooks installed from another "
              "process)\n", kPasses * kRounds, kMessagesPerRound);
  std::printf("%-34s %9s %10s %9s %9s %9s %12s %12s %9s\n", "workload", "no hooks", "do-nothing", "OVERHEAR",
              "x none", "x nothing", "reports off", "x nothing", "posts/msg");
  const double messages = static_cast<double>(kPasses) * kRounds * kMessagesPerRound;
  Row("queued messages (3 of 4 reported)", none.queued, idle.queued, ours.queued, quiet.queued,
      ours.queuedReports / messages);
  Row("the same, peeked before taken", none.peeked, idle.peeked, ours.peeked, quiet.peeked,
      ours.peekedReports / messages);
  Row("focus changes (CBT, no report)", none.focus, idle.focus, ours.focus, quiet.focus, 0);
  std::printf("\npieces, microseconds\n");
  std::printf("%-52s %8.2f\n", "post a message to another process (one report)", post);
  std::printf("%-52s %8.2f\n", "IsWindow on another process's window", isWindow);
  CloseHandle(host.process.hProcess);
  CloseHandle(host.process.hThread);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "host") == 0) return RunHost(argv[2]);
  return RunInstaller();
}
