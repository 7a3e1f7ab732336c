// What the hook library costs the host: the time per message of a host thread with the three hooks installed,
// against the same messages without them, in one run. Two builds of the library are measured: OVERHEAR.DLL,
// which keeps its view of the shared block mapped, and OVERHEAR_PERCALL.DLL, which opens and maps the block on
// every call; with the pieces of that per-call work timed alone. Prints figures, asserts nothing.
// Run under Wine from the Windows build: scripts/wine-run <build>/win/bin/hook_bench.exe
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kMessagesPerRound = 2000;
constexpr int kRounds = 7;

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

HWND MakeWindow(const char* title, HWND parent) {
  const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW;
  return CreateWindowExA(0, "HookBenchWindow", title, style, 0, 0, 200, 100, parent, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

// The host: a thread with a main window, a tree, a list and one more child, that runs a workload when asked.
struct Host {
  HWND main = nullptr, tree = nullptr, list = nullptr, other = nullptr;
  HANDLE ready = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE go = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  std::function<double()> workload;
  double result = 0;
  bool quit = false;

  static DWORD WINAPI Run(void* self) { return static_cast<Host*>(self)->Loop(); }

  DWORD Loop() {
    main = MakeWindow("Bench Host", nullptr);
    tree = MakeWindow("tree", main);
    list = MakeWindow("list", main);
    other = MakeWindow("other", main);
    SetEvent(ready);
    for (;;) {
      // The queue is emptied between workloads too.
      const DWORD w = MsgWaitForMultipleObjects(1, &go, FALSE, INFINITE, QS_ALLINPUT);
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      if (w != WAIT_OBJECT_0) continue;
      if (quit) break;
      result = workload();
      SetEvent(done);
    }
    DestroyWindow(main);
    return 0;
  }
};

// Posted messages taken from the queue and dispatched, a quarter each for the main window, the tree, the list
// and a window the hooks do not report.
double QueuedMessages(Host& h) {
  const HWND targets[] = {h.main, h.tree, h.list, h.other};
  int next = 0;
  return MicrosecondsPer(kMessagesPerRound, [&] {
    PostMessageA(targets[next++ & 3], WM_USER + 1, 0, 0);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  });
}

// Focus moving between two children: each change calls the CBT hook, which reports nothing for them.
double FocusChanges(Host& h) {
  int next = 0;
  return MicrosecondsPer(kMessagesPerRound, [&] { SetFocus(++next & 1 ? h.tree : h.list); });
}

using InitFn = bool(__stdcall*)(HWND, HWND, HWND, HWND, HWND);
using UnhookFn = bool(__stdcall*)();

struct Library {
  explicit Library(const char* name) : module(LoadLibraryA(name)) {
    if (!module) return;
    init = reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(module, "InitDLL")));
    unhook = reinterpret_cast<UnhookFn>(reinterpret_cast<void*>(GetProcAddress(module, "UnhookDLL")));
  }
  ~Library() {
    if (module) FreeLibrary(module);
  }
  HMODULE module;
  InitFn init = nullptr;
  UnhookFn unhook = nullptr;
};

// Runs the workload on the host's thread while this thread, playing Retracer, takes the notifications.
double RunOnHost(Host& h, double (*workload)(Host&)) {
  h.workload = [&h, workload] { return workload(h); };
  SetEvent(h.go);
  for (;;) {
    const DWORD w = MsgWaitForMultipleObjects(1, &h.done, FALSE, INFINITE, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (w == WAIT_OBJECT_0) return h.result;
  }
}

struct Figures {
  double queued = 0, focus = 0;
};

}  // namespace

int main() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "HookBenchWindow";
  RegisterClassA(&wc);

  Host host;
  HANDLE thread = CreateThread(nullptr, 0, Host::Run, &host, 0, nullptr);
  WaitForSingleObject(host.ready, INFINITE);
  HWND notify = MakeWindow("Retracer stand-in", nullptr);

  auto measure = [&](Library* library, Figures& f) {
    if (library && !(library->init && library->init(notify, host.main, host.tree, host.list, nullptr))) {
      std::printf("cannot install the hooks\n");
      return false;
    }
    f.queued = RunOnHost(host, QueuedMessages);
    f.focus = RunOnHost(host, FocusChanges);
    if (library) library->unhook();
    return true;
  };

  Figures none, kept, perCall;
  Library keptView("OVERHEAR.DLL");
  Library openPerCall("OVERHEAR_PERCALL.DLL");
  if (!keptView.module || !openPerCall.module) {
    std::printf("OVERHEAR.DLL and OVERHEAR_PERCALL.DLL must sit beside the benchmark\n");
    return 1;
  }
  // Alternating, so that a slow spell of the shared machine does not fall on one configuration only.
  for (int pass = 0; pass < 2; ++pass) {
    Figures n, k, p;
    if (!measure(nullptr, n) || !measure(&keptView, k) || !measure(&openPerCall, p)) return 1;
    none = pass ? Figures{std::min(none.queued, n.queued), std::min(none.focus, n.focus)} : n;
    kept = pass ? Figures{std::min(kept.queued, k.queued), std::min(kept.focus, k.focus)} : k;
    perCall = pass ? Figures{std::min(perCall.queued, p.queued), std::min(perCall.focus, p.focus)} : p;
  }

  // The pieces of the per-call work, alone, on this thread.
  const double openMap = MicrosecondsPer(kMessagesPerRound, [] {
    HANDLE m = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "OverhearShareMem");
    void* v = m ? MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 4096) : nullptr;
    if (v) UnmapViewOfFile(v);
    if (m) CloseHandle(m);
  });
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "OverhearUniqueMutex");
  const double lock = MicrosecondsPer(kMessagesPerRound, [mutex] {
    WaitForSingleObject(mutex, 20);
    ReleaseMutex(mutex);
  });
  CloseHandle(mutex);
  const double eventLock = MicrosecondsPer(kMessagesPerRound, [] {
    HANDLE e = CreateEventA(nullptr, FALSE, FALSE, "OverhearBenchEvent");
    CloseHandle(e);
  });

  std::printf("hook library cost per host message, microseconds (best of %d rounds of %d)\n", 2 * kRounds,
              kMessagesPerRound);
  std::printf("%-34s %10s %10s %8s %10s %8s\n", "workload", "no hooks", "kept view", "ratio", "per call", "ratio");
  std::printf("%-34s %10.2f %10.2f %8.2f %10.2f %8.2f\n", "queued messages (3 of 4 reported)", none.queued,
              kept.queued, kept.queued / none.queued, perCall.queued, perCall.queued / none.queued);
  std::printf("%-34s %10.2f %10.2f %8.2f %10.2f %8.2f\n", "focus changes (CBT, no report)", none.focus, kept.focus,
              kept.focus / none.focus, perCall.focus, perCall.focus / none.focus);
  std::printf("\npieces of one hook call, microseconds\n");
  std::printf("%-52s %8.2f\n", "open + map + unmap + close the block (per call)", openMap);
  std::printf("%-52s %8.2f\n", "take + release the readers' mutex", lock);
  std::printf("%-52s %8.2f\n", "create + close a named event (a lock made per call)", eventLock);
  const double hookCost = perCall.queued - none.queued;
  if (hookCost > 0)
    std::printf("\nopening the block per call is %.0f%% of what the per-call hooks add to a queued message\n",
                100.0 * (perCall.queued - kept.queued) / hookCost);

  host.quit = true;
  SetEvent(host.go);
  WaitForSingleObject(thread, 5000);
  DestroyWindow(notify);
  return 0;
}
