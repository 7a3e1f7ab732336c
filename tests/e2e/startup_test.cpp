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
  EXPECT_EQ(WaitForMessageBox(p.id(), 1000), nullptr);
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

}  // namespace
}  // namespace e2e
