// The end-to-end harness: runs the programs as real processes in a fresh folder, finds their windows and
// message boxes, answers them as a user would and waits by polling with a timeout.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace e2e {

// The folder of the Windows build's binaries (RETRACER.EXE, OVERHEAR.DLL, HOSTSIM.EXE), with a backslash.
std::string BinDir();
// The repository's tests/e2e folder (sample data), with a backslash.
std::string SourceDir();

// Polls `done` every `pollMs` until it is true or `timeoutMs` have passed; true when it became true.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000, DWORD pollMs = 25);

// A fresh, empty folder under the temporary folder, removed with everything in it on destruction.
using TempFolder = retracer::testing::TempFolder;

bool CopyFileTo(const std::string& from, const std::string& to);
// Copies a folder tree.
bool CopyTree(const std::string& from, const std::string& to);
std::string ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// A child process, ended (TerminateProcess) when the object goes away unless it has already exited.
class Process {
 public:
  Process() = default;
  // Starts `exe` with `arguments` in `workDir` (the exe's folder when empty).
  Process(const std::string& exe, const std::string& arguments = "", const std::string& workDir = "");
  ~Process();
  Process(Process&& o) noexcept;
  Process& operator=(Process&& o) noexcept;

  bool started() const { return info_.hProcess != nullptr; }
  DWORD id() const { return info_.dwProcessId; }
  HANDLE handle() const { return info_.hProcess; }
  bool Running() const;
  // Waits for the end; true when it ended within the time. `exitCode` receives its exit code.
  bool WaitExit(DWORD timeoutMs, DWORD* exitCode = nullptr) const;
  void Kill();

 private:
  PROCESS_INFORMATION info_{};
};

// A message-only window of this thread with its own class and procedure (to receive replies of other
// processes).
HWND CreateMessageWindow(const char* className, WNDPROC procedure);

// A sync point through Retracer's message queue: waits until Retracer has handled everything queued to its
// window before this call (the hook library's reports among them) and is back in its main loop (so not
// while it shows a message box or a menu). False when it did not answer in time.
bool SyncWithRetracer(HWND form, DWORD timeoutMs = 10000);

// The first visible or hidden top-level window with this class (nullptr: any) and caption (nullptr: any)
// that belongs to the process (0: any).
HWND FindTopWindow(const char* className, const char* caption, DWORD processId = 0);
std::vector<HWND> TopWindowsOf(DWORD processId);
// Descendant windows with this class, in the order of EnumChildWindows.
std::vector<HWND> ChildrenOfClass(HWND parent, const char* className);
std::string WindowText(HWND hwnd);
std::string ClassName(HWND hwnd);
DWORD ProcessOf(HWND hwnd);

// A message box ("#32770" dialog) of the process, waited for; nullptr when none appears in time.
HWND WaitForMessageBox(DWORD processId, DWORD timeoutMs = 10000);
// The message text of a box.
std::string MessageBoxText(HWND box);
// The box's buttons by their control id (IDOK, IDYES, IDNO, IDCANCEL, IDHELP, ...).
HWND DialogButton(HWND box, int id);
// Presses a button of a box with a real mouse click at its centre (SendInput).
bool ClickDialogButton(HWND box, int id);

// Real input.
void ClickAt(int x, int y, bool right = false);
void ClickWindowCentre(HWND hwnd, bool right = false);
void KeyDown(WORD vk);
void KeyUp(WORD vk);
void PressKeys(std::initializer_list<WORD> keys);  // presses in order, releases in reverse order
// Makes the window the foreground one (as a user clicking it would); true when it worked.
bool BringToFront(HWND hwnd);

// The popup menu a process shows now, or null.
HWND VisibleMenuOf(DWORD processId);

// Opens the popup menu of `button` with a right click and clicks one of its items; true when the menu took
// the click. `layout` describes the menu's visible entries from the top, "i" for an item and "-" for a
// separator; `index` counts in it. The menu's rows are measured from its window, as the system lays menus out
// (a separator half an item high).
bool ChooseFromPopupMenu(HWND button, DWORD processId, const std::string& layout, int index);

// Saves the whole screen as a 24-bit BMP.
bool SaveScreenshot(const std::string& path);

}  // namespace e2e
