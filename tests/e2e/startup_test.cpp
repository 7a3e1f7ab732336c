// Start-up and shutdown of RETRACER.EXE as a user meets them: one instance at a time, a damaged
// installation, and the settings file beside the program.
#include <gtest/gtest.h>

#include "tests/e2e/harness.h"
#include "tests/e2e/retracer_install.h"

namespace e2e {
namespace {

constexpr char kIni[] =
    "[Retracer]\r\nPosX=40\r\nPosY=50\r\nVersion=2990\r\nKey9=368\r\nUnknownKey=kept\r\n"
    "[0]\r\nFolder=\\\\Work\r\nSubject=\r\nDate=\r\nFrom=\r\nLevel=1\r\n[Foreign]\r\nx=y\r\n";

TEST(Startup, ASecondStartOffersToCloseTheFirstAndYesEndsBoth) {
  Installation inst;
  WriteFileBytes(inst.ini(), kIni);
  Process first = inst.Start();
  ASSERT_NE(MainFormOf(first), nullptr);

  Process second = inst.Start();
  HWND box = WaitForMessageBox(second.id());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), "Do you wish to close existing Retracer?");
  EXPECT_EQ(WindowText(box), "Confirm - Retracer");
  EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
  ASSERT_TRUE(ClickDialogButton(box, IDYES));

  DWORD code = 99;
  EXPECT_TRUE(second.WaitExit(10000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(first.WaitExit(10000, &code));
  EXPECT_EQ(code, 0u);
  // The first instance closed through its ordinary path, which saved the settings.
  const std::string saved = ReadFileBytes(inst.ini());
  EXPECT_NE(saved.find("Version=3000"), std::string::npos) << saved;
  EXPECT_NE(saved.find("UnknownKey=kept"), std::string::npos);
  EXPECT_NE(saved.find("Key9=368"), std::string::npos);
  EXPECT_NE(saved.find("[Foreign]\r\nx=y"), std::string::npos);
}

// The first instance shows a box of its own (here the warning of the missing shared block) when the second
// start asks it to close: the box is answered for the user and the first instance closes all the same,
// through its ordinary path.
TEST(Startup, YesClosesTheFirstEvenWhileItShowsABox) {
  HANDLE squat = CreateMutexA(nullptr, FALSE, "OverhearShareMem");
  if (!squat) GTEST_SKIP() << "another process holds the hook library's shared block";
  Installation inst;
  WriteFileBytes(inst.ini(), kIni);
  Process first = inst.Start();
  ASSERT_NE(WaitForMessageBox(first.id()), nullptr);

  Process second = inst.Start();
  HWND box = WaitForMessageBox(second.id());
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(ClickDialogButton(box, IDYES));
  EXPECT_TRUE(second.WaitExit(10000));
  EXPECT_TRUE(first.WaitExit(10000));
  EXPECT_NE(ReadFileBytes(inst.ini()).find("Version=3000"), std::string::npos);
  CloseHandle(squat);
}

TEST(Startup, NoLeavesTheFirstRunning) {
  Installation inst;
  Process first = inst.Start();
  ASSERT_NE(MainFormOf(first), nullptr);
  Process second = inst.Start();
  HWND box = WaitForMessageBox(second.id());
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(ClickDialogButton(box, IDNO));
  EXPECT_TRUE(second.WaitExit(10000));
  EXPECT_FALSE(first.WaitExit(1500));
  EXPECT_NE(FindTopWindow("TRetracerForm", nullptr, first.id()), nullptr);
}

TEST(Startup, AMissingHookLibraryIsReportedOnceAndTheSettingsStayAsTheyWere) {
  Installation inst(Installation::Hook::Missing);
  WriteFileBytes(inst.ini(), kIni);
  Process p = inst.Start();
  HWND box = WaitForMessageBox(p.id());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), "Unable to locate OVERHEAR.DLL\nPlease re-install Retracer.");
  EXPECT_EQ(WindowText(box), "Error - Retracer");
  ASSERT_TRUE(ClickDialogButton(box, IDOK));
  EXPECT_TRUE(p.WaitExit(10000));
  EXPECT_EQ(ReadFileBytes(inst.ini()), kIni);
}

TEST(Startup, AMissingFileOfSettingsIsCreatedEvenWithoutTheHookLibrary) {
  Installation inst(Installation::Hook::Missing);
  Process p = inst.Start();
  HWND box = WaitForMessageBox(p.id());
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(ClickDialogButton(box, IDOK));
  EXPECT_TRUE(p.WaitExit(10000));
  EXPECT_TRUE(FileExists(inst.ini()));
  EXPECT_EQ(ReadFileBytes(inst.ini()), "");
}

TEST(Startup, AHookLibraryWithoutOneExportIsReported) {
  Installation inst(Installation::Hook::LacksAnExport);
  Process p = inst.Start();
  HWND box = WaitForMessageBox(p.id());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), "Unable to locate addresses from OVERHEAR.DLL\nPlease re-install Retracer.");
  ASSERT_TRUE(ClickDialogButton(box, IDOK));
  EXPECT_TRUE(p.WaitExit(10000));
  EXPECT_EQ(FindTopWindow("TRetracerForm", nullptr, p.id()), nullptr);
}

// The hook library's shared block cannot be created (its name is held by an object of another kind): the
// library loads without a word, since it may be loading inside the host, and Retracer says so itself and
// goes on without the hooks.
TEST(Startup, AMissingSharedBlockIsReportedByRetracerNotByTheLibrary) {
  HANDLE squat = CreateMutexA(nullptr, FALSE, "OverhearShareMem");
  if (!squat) GTEST_SKIP() << "another process holds the hook library's shared block";
  Installation inst;
  Process p = inst.Start();
  HWND box = WaitForMessageBox(p.id());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(WindowText(box), "Error - Retracer");
  EXPECT_EQ(MessageBoxText(box),
            "OVERHEAR.DLL is unable to create its shared memory.\nRetracer cannot see the keys and windows of the mail "
            "client.");
  ASSERT_TRUE(ClickDialogButton(box, IDOK));
  // The box is gone before another is looked for: a loaded machine closes it a moment after the click.
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
  EXPECT_NE(MainFormOf(p), nullptr);
  const HWND next = WaitForMessageBox(p.id(), 1000);
  EXPECT_EQ(next, nullptr) << MessageBoxText(next);
  CloseHandle(squat);
}

TEST(Startup, TheFormWaitsOutOfSightWithNoTaskbarButton) {
  Installation inst;
  Process p = inst.Start();
  HWND form = MainFormOf(p);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(form) != 0; }));
  RECT r;
  GetWindowRect(form, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.bottom, 0);  // moved up by its own height
  HWND owner = GetWindow(form, GW_OWNER);
  ASSERT_NE(owner, nullptr);
  EXPECT_TRUE(GetWindowLongA(owner, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The form's size once it waits out of sight (the last step of its creation).
SIZE FormSize(const Process& p) {
  RECT r{};
  WaitUntil([&] {
    HWND form = FindTopWindow("TRetracerForm", nullptr, p.id());
    return form && GetWindowRect(form, &r) && r.bottom == 0;
  });
  return SIZE{r.right - r.left, r.bottom - r.top};
}

TEST(Startup, TheHiddenSwitchKeepsTheTraceVisibleInAnyLetterCase) {
  struct Case {
    const char* arguments;
    const char* ini;
    LONG width, height;
  } cases[] = {
      {"", "", 88, 26},
      {"", "[Retracer]\r\nUseThreadRepair=1\r\n", 114, 26},
      {"-KeepMemoShown?", "", 176, 192},
      {"-keepmemoshown?", "[Retracer]\r\nUseThreadRepair=1\r\n", 176, 192},
      {"-other -keepmemoshown?", "", 88, 26},
  };
  for (const Case& c : cases) {
    Installation inst;
    WriteFileBytes(inst.ini(), c.ini);
    Process p = inst.Start(c.arguments);
    const SIZE s = FormSize(p);
    EXPECT_EQ(s.cx, c.width) << c.arguments << " " << c.ini;
    EXPECT_EQ(s.cy, c.height) << c.arguments << " " << c.ini;
  }
}

TEST(Startup, ASettingsFileThatCannotBeWrittenIsReportedAndTheProgramGoesOn) {
  Installation inst;
  WriteFileBytes(inst.ini(), "[Retracer]\r\nPosition=2\r\n");
  // Another program holds the file open for reading and lets nobody change or replace it.
  HANDLE held = CreateFileA(inst.ini().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Process p = inst.Start();
  HWND box = WaitForMessageBox(p.id());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), "Cannot create file " + inst.ini());
  EXPECT_EQ(WindowText(box), "RETRACER");
  ASSERT_TRUE(ClickDialogButton(box, IDOK));
  // The program runs on with the settings it read.
  EXPECT_NE(MainFormOf(p), nullptr);
  EXPECT_FALSE(p.WaitExit(1000));
  CloseHandle(held);
  EXPECT_EQ(ReadFileBytes(inst.ini()), "[Retracer]\r\nPosition=2\r\n");
}

TEST(Startup, AStaleLanguageFileBesideTheProgramIsRemoved) {
  Installation inst;
  const std::string language = inst.folder() + "retracer.en";
  WriteFileBytes(language, "x");
  Process p = inst.Start();
  ASSERT_NE(MainFormOf(p), nullptr);
  EXPECT_TRUE(WaitUntil([&] { return !FileExists(language); }));
}

TEST(Startup, ASettingsFileThatCannotBeReadIsNeverWrittenOver) {
  Installation inst;
  WriteFileBytes(inst.ini(), kIni);
  HANDLE held = CreateFileA(inst.ini().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Process p = inst.Start();
  HWND box = WaitForMessageBox(p.id());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), "Cannot open file " + inst.ini());
  ASSERT_TRUE(ClickDialogButton(box, IDOK));
  ASSERT_NE(MainFormOf(p), nullptr);
  CloseHandle(held);
  // Closing saves nothing over the bookmarks the program could not read.
  PostMessageA(FindTopWindow("TRetracerForm", nullptr, p.id()), WM_CLOSE, 0, 0);
  EXPECT_TRUE(p.WaitExit(10000));
  EXPECT_EQ(ReadFileBytes(inst.ini()), kIni);
}

// RETRACER.EXE in a folder whose name the system's ANSI code page cannot spell (Japanese on an English
// system), started as Explorer starts it.
class WideInstallation {
 public:
  WideInstallation() : folder_(Wide(base_.path()) + L"\u8a2d\u5b9a\\") {
    CreateDirectoryW(folder_.c_str(), nullptr);
    for (const char* name : {"RETRACER.EXE", "OVERHEAR.DLL", "RETRACER.TXT"})
      CopyFileW(Wide(BinDir() + name).c_str(), (folder_ + Wide(name)).c_str(), FALSE);
  }
  ~WideInstallation() {
    Stop();
    for (const wchar_t* name : {L"RETRACER.EXE", L"OVERHEAR.DLL", L"RETRACER.TXT", L"RETRACER.ini"}) {
      SetFileAttributesW((folder_ + name).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW((folder_ + name).c_str());
    }
    RemoveDirectoryW(folder_.c_str());
  }
  const std::wstring& folder() const { return folder_; }
  std::wstring ini() const { return folder_ + L"RETRACER.ini"; }

  bool Start() {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    std::wstring command = L"\"" + folder_ + L"RETRACER.EXE\"";
    return CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.c_str(), &si, &info_);
  }
  DWORD id() const { return info_.dwProcessId; }
  bool WaitExit(DWORD ms) const { return WaitForSingleObject(info_.hProcess, ms) == WAIT_OBJECT_0; }
  void Stop() {
    if (!info_.hProcess) return;
    if (!WaitExit(0)) TerminateProcess(info_.hProcess, 1);
    WaitExit(5000);
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
    info_ = {};
  }
  std::string ReadIni() const {
    HANDLE f = CreateFileW(ini().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return "(missing)";
    char buffer[8192];
    DWORD n = 0;
    ReadFile(f, buffer, sizeof buffer, &n, nullptr);
    CloseHandle(f);
    return std::string(buffer, n);
  }

  static std::wstring Wide(const std::string& ansi) {
    std::wstring out(ansi.size(), L'\0');
    out.resize(static_cast<size_t>(
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), out.data(), static_cast<int>(out.size()))));
    return out;
  }

 private:
  TempFolder base_;
  std::wstring folder_;
  PROCESS_INFORMATION info_{};
};

std::wstring BoxTextW(HWND box) {
  wchar_t text[1024] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 1024);
  return text;
}

TEST(Startup, AProgramFolderNamedOutsideTheAnsiCodePageKeepsItsSettings) {
  WideInstallation inst;
  ASSERT_TRUE(inst.Start());
  HWND form = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (form = FindTopWindow("TRetracerForm", nullptr, inst.id())) != nullptr; }));
  // The settings file was created beside the program, with no error to report.
  EXPECT_EQ(WaitForMessageBox(inst.id(), 1500), nullptr);
  EXPECT_EQ(inst.ReadIni(), "");
  PostMessageA(form, WM_CLOSE, 0, 0);
  ASSERT_TRUE(inst.WaitExit(10000));
  // The close saved it, with the version read from the program's own file.
  EXPECT_NE(inst.ReadIni().find("Version=3000"), std::string::npos) << inst.ReadIni();
  inst.Stop();

  // A failure names the file readably, whatever the code page.
  SetFileAttributesW(inst.ini().c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(inst.Start());
  HWND box = WaitForMessageBox(inst.id());
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(BoxTextW(box) == L"Cannot create file " + inst.ini());
  ClickDialogButton(box, IDOK);
  inst.Stop();
  SetFileAttributesW(inst.ini().c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace e2e
