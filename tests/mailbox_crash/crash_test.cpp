// A real process stopped dead at each write of the new copy and after each rename of the exchange, then the
// recovery run in a new process as the program's next start: the folder must hold its mailbox with every
// mail, in either its old or its new form, with the other form as the backup.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

// kOld is the mailbox before the change. kNew is kOld with the second mail's References line
// replaced by In-Reply-To and References naming the parent.
const std::string kFirst = "From: a@example.com\r\nSubject: one\r\n\r\nBody one.\r\n";
const std::string kSecondHead = "From: b@example.com\r\nSubject: two\r\nReferences: <old@example.com>\r\n";
const std::string kSecondTail = "\r\nBody two.\r\n";
const std::string kThird = "From: c@example.com\r\nSubject: three\r\n\r\nBody three.\r\n";
const std::string kOld = kFirst + kSecondHead + kSecondTail + kThird;
const std::string kNew = kFirst + "From: b@example.com\r\nSubject: two\r\nIn-Reply-To: <parent@example.com>\r\n" +
                         "References: <parent@example.com>\r\n" + kSecondTail + kThird;

// Returns nullopt when the file cannot be opened, which is how the tests check that a file is
// absent.
std::optional<std::string> ReadAll(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  std::fclose(f);
  return out;
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // ASSERT_NE in a void helper returns only from this helper. The test goes on and fails later on
  // the mailbox content.
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string ChildPath() {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string dir = self;
  // Keeps the directory with its trailing backslash, so the child is looked for next to this test
  // executable.
  dir.erase(dir.rfind('\\') + 1);
  return dir + "mailbox_crash_child.exe";
}

// Runs the child to its end (or its stop) and returns its exit code.
DWORD RunChild(const std::string& args) {
  // The path is quoted so a directory with spaces stays one argument. The command is a non-const
  // string because CreateProcessA may write into its buffer.
  std::string command = "\"" + ChildPath() + "\" " + args;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 1000;
  // The wait lasts at most 60 s. A child still running then reports STILL_ACTIVE, which matches
  // neither 0 nor 99. 1000 means the start failed, and 1001 remains if the exit code cannot be
  // read.
  WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = 1001;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

class CrashFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // The folder is named after this process's id, so separate test processes do not share files.
    home = std::string(temp) + "retracer-crash-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(home.c_str(), nullptr);
    CreateDirectoryA((home + "User0").c_str(), nullptr);
    mbx = home + "User0\\InBox.mbx";
    rbk = home + "User0\\InBox.rbk";
    tmp = home + "User0\\InBox.tmpmbx";
  }
  void TearDown() override {
    DeleteFileA(mbx.c_str());
    DeleteFileA(rbk.c_str());
    DeleteFileA(tmp.c_str());
    DeleteFileA((home + "User0\\InBox.rbktmp").c_str());
    RemoveDirectoryA((home + "User0").c_str());
    RemoveDirectoryA(home.c_str());
  }
  void Reset() {
    DeleteFileA(rbk.c_str());
    DeleteFileA(tmp.c_str());
    WriteAll(mbx, kOld);
  }
  // The folder without its final backslash: before a closing quote it would escape the quote.
  std::string Home() const { return "\"" + home.substr(0, home.size() - 1) + "\""; }
  // Gives the child "<home> <stop> <n> <offset>". For example, Args("write 5") passes write, 5 and
  // kFirst.size(), the offset of the second mail, as the child's argv[4].
  std::string Args(const std::string& stop) const { return Home() + " " + stop + " " + std::to_string(kFirst.size()); }

  std::string home, mbx, rbk, tmp;
};

// A run without a stop first proves the child makes the change. Each stopped run then starts from
// a backup of an earlier change, to show that a stop during the copy leaves that backup untouched
// after recovery.
TEST_F(CrashFolder, AStopInTheMiddleOfTheCopyLeavesTheMailboxAsItWas) {
  Reset();
  ASSERT_EQ(RunChild(Args("none 0")), 0u);
  ASSERT_EQ(ReadAll(mbx), kNew) << "the run without a stop makes the change";
  ASSERT_EQ(ReadAll(rbk), kOld);
  for (const int write : {1, 2, 5, 9, 17}) {
    Reset();
    WriteAll(rbk, "the backup of an earlier change");
    EXPECT_EQ(RunChild(Args("write " + std::to_string(write))), 99u) << write;
    EXPECT_EQ(RunChild(Home() + " recover"), 0u);
    EXPECT_EQ(ReadAll(mbx), kOld) << "write " << write;
    EXPECT_FALSE(ReadAll(tmp)) << "write " << write;
    EXPECT_EQ(ReadAll(rbk), "the backup of an earlier change") << "write " << write;
  }
}

// A stop after rename 1 leaves no mailbox, and recovery brings back the old form with the new as
// backup. A stop after renames 2 or 3 ends with the new form and the old as backup.
TEST_F(CrashFolder, AStopAfterAnyRenameIsPutRightAtTheNextStart) {
  for (const int rename : {1, 2, 3}) {
    Reset();
    EXPECT_EQ(RunChild(Args("rename " + std::to_string(rename))), 99u) << rename;
    if (rename == 1) {
      EXPECT_FALSE(ReadAll(mbx)) << "the stop left the folder without its mailbox";
    }
    EXPECT_EQ(RunChild(Home() + " recover"), 0u);
    const std::optional<std::string> mailbox = ReadAll(mbx);
    ASSERT_TRUE(mailbox) << "rename " << rename;
    EXPECT_FALSE(ReadAll(tmp)) << "rename " << rename;
    if (rename == 1) {
      EXPECT_EQ(*mailbox, kOld);
      EXPECT_EQ(ReadAll(rbk), kNew);
    } else {
      EXPECT_EQ(*mailbox, kNew) << "rename " << rename;
      EXPECT_EQ(ReadAll(rbk), kOld) << "rename " << rename;
    }
  }
}

}  // namespace
