// HOOKTARGET.EXE: a small stand-in host for the hook library's tests. A main window with a folder tree, a
// mail list and a hidden toolbar (the key gate), a timer and a command it counts, and extra top-level windows on
// request; it records in a named block what its thread takes from its queue, after the hooks had their say.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>

#include "tests/hook/target_protocol.h"

namespace hooktest {
namespace {

TargetState* g_state = nullptr;
HWND g_windows[roleCount] = {};

void Publish() {
  for (int i = 0; i < roleCount; ++i)
    g_state->windows[i] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(g_windows[i]));
}

void Record(const MSG& msg) {
  const LONG n = g_state->takenCount;
  if (n >= kMaxTaken) return;
  TakenMessage& t = g_state->taken[n];
  t.message = msg.message;
  t.window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(msg.hwnd));
  t.wParam = static_cast<uint32_t>(msg.wParam);
  t.lParam = static_cast<uint32_t>(msg.lParam);
  InterlockedExchange(&g_state->takenCount, n + 1);  // the record is complete before the count shows it
}

// A lone Alt press and release makes the system ask for menu mode (SC_KEYMENU without a character). It is
// counted, not granted: menu mode would hold the keyboard, and the tests press Alt on its own.
bool RefusedMenuMode(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_SYSCOMMAND || (wParam & 0xFFF0) != SC_KEYMENU) return false;
  if (lParam == 0) InterlockedIncrement(&g_state->keyMenus);
  return true;
}

LRESULT CALLBACK ExtraProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (RefusedMenuMode(message, wParam, lParam)) return 0;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT Command(WPARAM op, LPARAM arg) {
  HWND main = g_windows[roleMain];
  HWND target = arg >= 0 && arg < roleCount ? g_windows[arg] : nullptr;
  switch (op) {
    case opShowKeyGate:
      ShowWindow(g_windows[roleKeyGate], arg ? SW_SHOW : SW_HIDE);
      return 0;
    case opOpenWindow:
      // One extra window, retitled on later requests: hiding or destroying a shown window costs Wine seconds
      // without a window manager.
      if (g_windows[roleExtra]) {
        SetWindowTextA(g_windows[roleExtra], g_state->title);
      } else {
        g_windows[roleExtra] = CreateWindowExA(0, "HookTargetExtra", g_state->title, WS_OVERLAPPEDWINDOW, 160, 160,
                                               320, 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
      }
      ShowWindow(g_windows[roleExtra], SW_SHOW);
      Publish();
      return reinterpret_cast<LRESULT>(g_windows[roleExtra]);
    case opForeground:
      return SetForegroundWindow(target);
    case opSetActive:
      return reinterpret_cast<LRESULT>(SetActiveWindow(target));
    case opShowMain:
      return ShowWindow(main, static_cast<int>(arg));
    case opDestroyTree:
      DestroyWindow(g_windows[roleTree]);
      g_windows[roleTree] = nullptr;
      Publish();
      return 0;
    case opStartTimer:
      return SetTimer(main, kTimerId, 15, nullptr);
    case opStopTimer:
      return KillTimer(main, kTimerId);
    case opFocus:
      return reinterpret_cast<LRESULT>(SetFocus(target));
    case opBusy:
      InterlockedExchange(&g_state->busy, 1);
      Sleep(static_cast<DWORD>(arg));
      InterlockedExchange(&g_state->busy, 0);
      return 0;
    default:
      return 0;
  }
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kCommandMessage: {
      const DWORD start = GetTickCount();
      const LRESULT result = Command(wParam, lParam);
      InterlockedExchange(&g_state->lastCommandMs, static_cast<LONG>(GetTickCount() - start));
      InterlockedIncrement(&g_state->commandsDone);
      return result;
    }
    case WM_ACTIVATE:
      // Like a mail client, the main window hands the focus to its folder tree; so the main window itself never
      // receives the focus after an activation.
      if (LOWORD(wParam) != WA_INACTIVE && g_windows[roleTree]) {
        SetFocus(g_windows[roleTree]);
        return 0;
      }
      break;
    case kMarkerMessage:
      // Counted here rather than in the message loop, so that a modal loop of the window (a move) counts too.
      InterlockedIncrement(&g_state->markers);
      return 0;
    case WM_TIMER:
      if (wParam == kTimerId) InterlockedIncrement(&g_state->timerTicks);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kPostedCommand) InterlockedIncrement(&g_state->postedCommands);
      if (LOWORD(wParam) == kSentCommand) InterlockedIncrement(&g_state->sentCommands);
      return 0;
    case WM_SYSCOMMAND:
      if (RefusedMenuMode(message, wParam, lParam)) return 0;
      break;
    case WM_SIZE:
      if (g_windows[roleList]) MoveWindow(g_windows[roleList], 200, 0, LOWORD(lParam) - 200, HIWORD(lParam), TRUE);
      if (g_windows[roleTree]) MoveWindow(g_windows[roleTree], 0, 0, 200, HIWORD(lParam), TRUE);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void FillTree(HWND tree) {
  const char* labels[] = {"Inbox", "Outbox", "Trash", "Work", "Friends"};
  for (const char* label : labels) {
    TVINSERTSTRUCTA item{};
    item.hParent = TVI_ROOT;
    item.hInsertAfter = TVI_LAST;
    item.item.mask = TVIF_TEXT;
    item.item.pszText = const_cast<char*>(label);
    SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
}

void FillList(HWND list) {
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 300;
  column.pszText = const_cast<char*>("Subject");
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  for (int i = 0; i < kListRows; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "Mail %d", i);
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = text;
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
}

// Key and wheel messages, and WM_NULL: what the hooks turn a message into when they drop it.
bool IsRecorded(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || message == WM_MOUSEWHEEL || message == WM_NULL;
}

void Count(const MSG& msg) {
  if (msg.message == WM_NULL && msg.wParam == kTimerId) InterlockedIncrement(&g_state->cancelledTicks);
  if (msg.message == WM_NULL && LOWORD(msg.wParam) == kPostedCommand) InterlockedIncrement(&g_state->cancelledCommands);
}

}  // namespace
}  // namespace hooktest

using namespace hooktest;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  HANDLE block = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TargetState),
                                    StateBlockName(GetCurrentProcessId()).c_str());
  if (!block) return 2;
  g_state = static_cast<TargetState*>(MapViewOfFile(block, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (!g_state) return 2;

  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);

  WNDCLASSA wc{};
  wc.lpfnWndProc = MainProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kTargetClass;
  RegisterClassA(&wc);
  wc.lpfnWndProc = ExtraProc;
  wc.lpszClassName = "HookTargetExtra";
  RegisterClassA(&wc);

  // A menu bar, as a mail client has: with it, DefWindowProc takes a lone Alt as a request for menu mode.
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 1, "E&xit");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  HWND main = CreateWindowExA(0, kTargetClass, kTargetTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 100, 100, 640,
                              420, nullptr, bar, instance, nullptr);
  g_windows[roleMain] = main;
  g_windows[roleTree] = CreateWindowExA(WS_EX_CLIENTEDGE, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | TVS_HASLINES,
                                        0, 0, 200, 380, main, nullptr, instance, nullptr);
  g_windows[roleList] = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT,
                                        200, 0, 420, 380, main, nullptr, instance, nullptr);
  // The key gate starts hidden, as the host's last toolbar does while its main window is in normal use.
  g_windows[roleKeyGate] = CreateWindowExA(0, TOOLBARCLASSNAMEA, "", WS_CHILD | CCS_NOPARENTALIGN | CCS_NORESIZE,
                                           0, 0, 100, 24, main, nullptr, instance, nullptr);
  FillTree(g_windows[roleTree]);
  FillList(g_windows[roleList]);
  ShowWindow(main, SW_SHOW);
  UpdateWindow(main);
  SetForegroundWindow(main);
  Publish();

  MSG msg;
  for (;;) {
    // Like a host built on an application framework, it looks at each message before it takes it (its idle
    // test): the keyboard hook sees every key first as only peeked at, then as taken.
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      WaitMessage();
      PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }
    if (GetMessageA(&msg, nullptr, 0, 0) <= 0) break;
    if (IsRecorded(msg.message)) Record(msg);
    Count(msg);
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  UnmapViewOfFile(g_state);
  CloseHandle(block);
  return 0;
}
