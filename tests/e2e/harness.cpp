// The end-to-end harness.
#include "tests/e2e/harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace e2e {

std::string BinDir() { return RETRACER_E2E_BIN_DIR; }
std::string SourceDir() { return RETRACER_E2E_SOURCE_DIR; }

// Checks `done` once more after the timeout, so a condition that came true during the last sleep
// still counts. The unsigned subtraction stays right when GetTickCount wraps around.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs, DWORD pollMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start >= timeoutMs) return done();
    // Keep this thread's own windows (if any) responsive while waiting.
    MSG msg;
    // Messages posted to this thread's windows are dispatched only here. SyncWithRetracer depends
    // on this, because its reply window belongs to the waiting thread.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(pollMs);
  }
}

bool CopyFileTo(const std::string& from, const std::string& to) {
  return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
}

// Every entry is attempted even after a failure, because the recursive call comes before `&& ok`.
// The result is false if any single copy failed or the source could not be listed.
// CreateDirectoryA's result is ignored, so a destination folder that already exists is reused.
bool CopyTree(const std::string& from, const std::string& to) {
  CreateDirectoryA(to.c_str(), nullptr);
  const std::string src = from.back() == '\\' ? from : from + "\\";
  const std::string dst = to.back() == '\\' ? to : to + "\\";
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((src + "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    const std::string name = fd.cFileName;
    // Inside do-while, `continue` jumps to the FindNextFileA condition, so skipping "." and ".."
    // still advances the listing.
    if (name == "." || name == "..") continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ok = CopyTree(src + name, dst + name) && ok;
    } else {
      ok = CopyFileTo(src + name, dst + name) && ok;
    }
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return ok;
}

// Returns an empty string when the file cannot be opened, which is the same result as for an empty
// file.
std::string ReadFileBytes(const std::string& path) {
  std::string out;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    std::fclose(f);
  }
  return out;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write, and a failed close (buffered data not flushed)
  // also makes the result false.
  return std::fclose(f) == 0 && ok;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

Process::Process(const std::string& exe, const std::string& arguments, const std::string& workDir) {
  // The exe path is quoted so a folder with spaces stays one token, for example "C:\\My
  // Bins\\a.exe" -n.
  std::string commandLine = "\"" + exe + "\"";
  if (!arguments.empty()) commandLine += " " + arguments;
  std::string dir = workDir;
  // Keeps everything up to and including the last backslash; for example, C:\\bin\\a.exe runs in
  // C:\\bin\\.
  if (dir.empty()) dir = exe.substr(0, exe.find_last_of('\\') + 1);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  // CreateProcessA may write into the command line buffer, so it gets the string's writable
  // data().
  if (!CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si,
                      &info_))
    info_ = PROCESS_INFORMATION{};
}

Process::~Process() { Kill(); }

// The source is left with null handles, so its destructor's Kill returns at once and the process
// is owned only once.
Process::Process(Process&& o) noexcept : info_(std::exchange(o.info_, PROCESS_INFORMATION{})) {}

Process& Process::operator=(Process&& o) noexcept {
  if (this != &o) {
    // The process this object held is ended before it takes over the other one, so that process
    // cannot be left running unowned.
    Kill();
    info_ = std::exchange(o.info_, PROCESS_INFORMATION{});
  }
  return *this;
}

// A zero-time wait returns WAIT_TIMEOUT only while the process is still alive.
bool Process::Running() const { return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }

bool Process::WaitExit(DWORD timeoutMs, DWORD* exitCode) const {
  // An object without a process counts as already ended.
  if (!info_.hProcess) return true;
  if (WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
  if (exitCode) GetExitCodeProcess(info_.hProcess, exitCode);
  return true;
}

void Process::Kill() {
  if (!info_.hProcess) return;
  if (Running()) {
    TerminateProcess(info_.hProcess, 1);
    // Waits up to 5 s for the termination to complete before the handles are closed.
    WaitForSingleObject(info_.hProcess, 5000);
  }
  CloseHandle(info_.hProcess);
  CloseHandle(info_.hThread);
  // The reset makes a second Kill, or the destructor after Kill, do nothing.
  info_ = PROCESS_INFORMATION{};
}

namespace {

// The window that receives Retracer's answers to sync points, and the last number answered.
UINT SyncMessage() {
  // Registered once per process. Every process that registers the same name gets the same message
  // number, which lets Retracer and the harness agree on it.
  static const UINT message = RegisterWindowMessageA("RetracerSyncPoint");
  return message;
}

// The lParam of the most recent reply; it is compared with the number a sync point sent.
LPARAM g_syncAnswered = 0;

LRESULT CALLBACK SyncProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == SyncMessage()) {
    g_syncAnswered = lParam;
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND SyncWindow() {
  // Created on the first call, on the calling thread, so replies are only dispatched while that
  // thread pumps messages.
  static const HWND window = CreateMessageWindow("RetracerTestSyncPoint", SyncProc);
  return window;
}

}  // namespace

HWND CreateMessageWindow(const char* className, WNDPROC procedure) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = className;
  RegisterClassA(&wc);
  // The HWND_MESSAGE parent makes the window message-only: it is invisible and not listed by
  // EnumWindows.
  return CreateWindowExA(0, className, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

bool SyncWithRetracer(HWND form, DWORD timeoutMs) {
  static LPARAM counter = 0;
  // Each call gets a new number, so an answer that arrives late for an earlier timed-out call does
  // not satisfy this one.
  const LPARAM mine = ++counter;
  // Retracer learns where to reply from wParam, which carries this process's sync window.
  if (!PostMessageA(form, SyncMessage(), reinterpret_cast<WPARAM>(SyncWindow()), mine)) return false;
  return WaitUntil([&] { return g_syncAnswered == mine; }, timeoutMs, 5);
}

std::string WindowText(HWND hwnd) {
  // The zeroed buffer gives an empty string when the call fails; longer texts are cut at 1023
  // characters.
  char buffer[1024] = {};
  GetWindowTextA(hwnd, buffer, sizeof buffer);
  return buffer;
}

std::string ClassName(HWND hwnd) {
  char buffer[256] = {};
  GetClassNameA(hwnd, buffer, sizeof buffer);
  return buffer;
}

DWORD ProcessOf(HWND hwnd) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  return pid;
}

namespace {

struct TopSearch {
  const char* className;
  const char* caption;
  DWORD processId;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTop(HWND hwnd, LPARAM lParam) {
  auto* s = reinterpret_cast<TopSearch*>(lParam);
  // A zero process id or a null filter matches anything. Returning TRUE keeps the enumeration
  // going so every match is collected.
  if (s->processId && ProcessOf(hwnd) != s->processId) return TRUE;
  if (s->className && ClassName(hwnd) != s->className) return TRUE;
  if (s->caption && WindowText(hwnd) != s->caption) return TRUE;
  s->found.push_back(hwnd);
  return TRUE;
}

struct ChildSearch {
  const char* className;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM lParam) {
  auto* s = reinterpret_cast<ChildSearch*>(lParam);
  // A null class collects every descendant window.
  if (!s->className || ClassName(hwnd) == s->className) s->found.push_back(hwnd);
  return TRUE;
}

}  // namespace

HWND FindTopWindow(const char* className, const char* caption, DWORD processId) {
  TopSearch s{className, caption, processId, {}};
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&s));
  return s.found.empty() ? nullptr : s.found.front();
}

std::vector<HWND> TopWindowsOf(DWORD processId) {
  TopSearch s{nullptr, nullptr, processId, {}};
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

std::vector<HWND> ChildrenOfClass(HWND parent, const char* className) {
  ChildSearch s{className, {}};
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND WaitForMessageBox(DWORD processId, DWORD timeoutMs) {
  HWND box = nullptr;
  WaitUntil(
      [&] {
        // "#32770" is the system dialog class. Hidden dialogs of the process are passed over, and
        // the wait goes on until one is visible.
        TopSearch s{"#32770", nullptr, processId, {}};
        EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&s));
        for (HWND h : s.found)
          if (IsWindowVisible(h)) {
            box = h;
            return true;
          }
        return false;
      },
      timeoutMs);
  return box;
}

std::string MessageBoxText(HWND box) {
  // The message is the box's static control with id 0xFFFF (the icon is another static without text).
  if (HWND text = GetDlgItem(box, 0xFFFF)) return WindowText(text);
  for (HWND s : ChildrenOfClass(box, "Static"))
    if (!WindowText(s).empty()) return WindowText(s);
  return "";
}

HWND DialogButton(HWND box, int id) { return GetDlgItem(box, id); }

bool ClickDialogButton(HWND box, int id) {
  HWND button = DialogButton(box, id);
  if (!button) return false;
  // The box is raised first so the real click lands on the button rather than on a window covering
  // it.
  BringToFront(box);
  ClickWindowCentre(button);
  return true;
}

void ClickAt(int x, int y, bool right) {
  // Two clicks on the same spot within the double-click time are a double click to the system; a user
  // who means two clicks pauses between them.
  static DWORD lastTime = 0;
  // This state persists across calls; the first click is far from any real point, so it never
  // waits.
  static POINT lastPoint{-1000, -1000};
  const DWORD since = GetTickCount() - lastTime;
  // For example, with a 500 ms double-click time and a click 100 ms ago within the double-click
  // rectangle, it sleeps 550 - 100 = 450 ms.
  const DWORD doubleClick = GetDoubleClickTime() + 50;
  if (since < doubleClick && std::abs(x - lastPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
      std::abs(y - lastPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK))
    Sleep(doubleClick - since);
  const int w = GetSystemMetrics(SM_CXSCREEN) - 1, h = GetSystemMetrics(SM_CYSCREEN) - 1;
  INPUT in[3] = {};
  in[0].type = INPUT_MOUSE;
  // Absolute input spans 0..65535 across the screen; for example, on a 1024-pixel-wide screen w is
  // 1023, so x = 1023 maps to 65535.
  in[0].mi.dx = x * 65535 / w;
  in[0].mi.dy = y * 65535 / h;
  in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  in[1] = in[0];
  in[1].mi.dwFlags = (right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN) | MOUSEEVENTF_ABSOLUTE;
  in[2] = in[0];
  in[2].mi.dwFlags = (right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP) | MOUSEEVENTF_ABSOLUTE;
  // The move, press and release are sent as separate events with pauses, so the target sees the
  // pointer arrive before the button goes down.
  SendInput(1, &in[0], sizeof(INPUT));
  Sleep(20);
  SendInput(1, &in[1], sizeof(INPUT));
  Sleep(20);
  SendInput(1, &in[2], sizeof(INPUT));
  lastTime = GetTickCount();
  lastPoint = {x, y};
}

void ClickWindowCentre(HWND hwnd, bool right) {
  RECT r;
  GetWindowRect(hwnd, &r);
  ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2, right);
}

void KeyDown(WORD vk) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, 0));
  // The arrow keys are flagged as extended keys so they are not read as the numeric keypad's
  // arrows.
  if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN) in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
  SendInput(1, &in, sizeof in);
  Sleep(15);
}

void KeyUp(WORD vk) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, 0));
  in.ki.dwFlags = KEYEVENTF_KEYUP;
  if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN) in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
  SendInput(1, &in, sizeof in);
  Sleep(15);
}

void PressKeys(std::initializer_list<WORD> keys) {
  for (WORD k : keys) KeyDown(k);
  // For example, {VK_MENU, VK_LEFT} gives Alt down, Left down, Left up, Alt up.
  for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) KeyUp(*it);
}

bool BringToFront(HWND hwnd) {
  // Nothing is sent when the window is already in front.
  if (GetForegroundWindow() == hwnd) return true;
  // A click on the caption is what a user does; SetForegroundWindow is allowed here because the harness
  // process received the last input event.
  SetForegroundWindow(hwnd);
  return WaitUntil([&] { return GetForegroundWindow() == hwnd; }, 2000);
}

HWND VisibleMenuOf(DWORD processId) {
  // "#32768" is the system class of popup menus.
  HWND menu = FindTopWindow("#32768", nullptr, processId);
  return menu && IsWindowVisible(menu) ? menu : nullptr;
}

bool ChooseFromPopupMenu(HWND button, DWORD processId, const std::string& layout, int index) {
  // Real input under Wine and Xvfb now and then loses a click; a user whose click did nothing clicks again.
  HWND menu = nullptr;
  for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
    ClickWindowCentre(button, true);
    WaitUntil([&] { return (menu = VisibleMenuOf(processId)) != nullptr; }, 2500);
  }
  if (!menu) return false;
  RECT r;
  GetWindowRect(menu, &r);
  const int items = static_cast<int>(std::count(layout.begin(), layout.end(), 'i'));
  const int separators = static_cast<int>(layout.size()) - items;
  const int margin = 3;  // above the first and below the last row
  // A separator is half an item high: height = 2 margin + items * h + separators * h / 2.
  const int itemHeight = (2 * (r.bottom - r.top - 2 * margin)) / (2 * items + separators);
  int y = r.top + margin;
  for (int i = 0; i < index; ++i) y += layout[static_cast<size_t>(i)] == 'i' ? itemHeight : itemHeight / 2;
  // The menu closes when it took the click; while it stays open the click was lost.
  for (int attempt = 0; attempt < 3; ++attempt) {
    ClickAt((r.left + r.right) / 2, y + itemHeight / 2);
    // Success means the visible menu is gone or is another window; a menu still open gets the same
    // click again, at most three times.
    if (WaitUntil([&] { return VisibleMenuOf(processId) != menu; }, 3000)) return true;
  }
  return false;
}

bool SaveScreenshot(const std::string& path) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  // A positive height makes the DIB bottom-up, which is the row order a BMP file stores, so the
  // bits are written unchanged.
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  // The bitmap is selected into the memory DC only for the copy and is deselected before it is
  // deleted.
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, w, h, screen, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  // Rows are padded to a multiple of 4 bytes; for example, a width of 1366 gives 4098 bytes,
  // rounded up to 4100.
  const DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
  const DWORD size = stride * static_cast<DWORD>(h);
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  // At 24 bits there is no colour table, so the pixels follow right after the two headers.
  fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
  fh.bfSize = fh.bfOffBits + size;
  std::string bytes(reinterpret_cast<const char*>(&fh), sizeof fh);
  bytes.append(reinterpret_cast<const char*>(&bi.bmiHeader), sizeof bi.bmiHeader);
  bytes.append(static_cast<const char*>(bits), size);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return WriteFileBytes(path, bytes);
}

}  // namespace e2e
