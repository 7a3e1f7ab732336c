// The program's readers of the host's controls, run from a process of their own against the stand-in host
// exactly as Retracer runs them: what they read must equal what the stand-in reports of itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/code_page_win.h"
#include "host/host_windows_win.h"
#include "host/readers.h"
#include "host/remote_host_view_win.h"
#include "tests/e2e/hostsim_client.h"
#include "win/handle.h"

namespace e2e {
namespace {

using namespace retracer;

// The readers pointed at the running stand-in, the way the program binds them.
struct Readers {
  Readers() {
    InstallSystemCodePage();
    functions.VirtualAllocEx = &::VirtualAllocEx;
    functions.VirtualFreeEx = &::VirtualFreeEx;
    FindHostWindows(windows);
  }
  HostWindows windows;
  RemoteMemoryFunctions functions;
  RemoteHostView view{windows, functions, nullptr};

  MailRef Current() { return ReadCurrentMail(view, GetSelectedFolderItem(view), GetFocusedMailIndex(view)); }
};

std::string TextAfter(const std::string& label, const std::string& text) {
  return text.substr(0, label.size()) == label ? text.substr(label.size()) : "?";
}

// Blanks and control characters off both ends.
std::string Trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= 0x20) ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= 0x20) --b;
  return s.substr(a, b - a);
}

bool Japanese() { return std::getenv("RETRACER_E2E_JAPANESE") != nullptr; }

TEST(Readers, TheCurrentMailIsWhatTheHostShows) {
  HostSim host(HostSimOptions{Japanese() ? "sample-ja" : "sample-en", ""});
  ASSERT_TRUE(host.ready());
  Readers r;
  ASSERT_TRUE(HostWindowsComplete(r.windows));
  if (Japanese()) {
    ASSERT_EQ(GetACP(), 932u);
  }

  int checked = 0, undated = 0, untitled = 0;
  for (const std::string& path : host.TreePaths()) {
    if (std::count(path.begin(), path.end(), '\\') < 2) continue;  // a mailbox, not a folder
    ASSERT_TRUE(host.ClickTreeItem(path)) << path;
    ASSERT_TRUE(host.WaitForState("folder", path)) << path;
    const auto rows = host.Rows();
    for (size_t i = 0; i < rows.size(); i += rows.size() > 6 ? rows.size() / 5 : 1) {
      // Every row checked, and always those without a date or a subject.
      for (size_t k = i; k < rows.size(); ++k) {
        if (k != i && !rows[k].date.empty() && !rows[k].subject.empty()) continue;
        if (k != i && k >= i + 40) break;
        ASSERT_TRUE(host.ClickRow(static_cast<int>(k))) << path << " row " << k;
        ASSERT_TRUE(host.WaitForState("focused", std::to_string(k))) << path << " row " << k << " of " << rows.size()
                                                                      << ", focused " << host.StateOf("focused");
        const MailRef m = r.Current();
        EXPECT_EQ(m.Folder, path);
        EXPECT_EQ(m.ItemParam, static_cast<int32_t>(rows[k].itemData)) << path << " row " << k;
        EXPECT_EQ(m.ListKey, rows[k].date + "@" + rows[k].size) << path << " row " << k;
        // A subject longer than the list's buffer is read as far as the buffer goes (whole characters).
        EXPECT_EQ(m.Subject, ListCut(rows[k].subject)) << path << " row " << k;
        const auto state = host.State();
        const std::string subjectLabel = Japanese() ? std::string("\x8c\x8f\x96\xbc\x81\x46") : "Subject:";
        const std::string dateLabel = Japanese() ? std::string("\x91\x97\x90\x4d\x93\xfa\x95\x74\x81\x46") : "Sent Date:";
        // The header pane: "(non-title)" reads as no subject.
        const std::string shown = TextAfter(subjectLabel, state.at("subject_label"));
        EXPECT_EQ(GetHeaderSubject(r.view), shown.find("(non-title)") != std::string::npos
                                                ? std::string()
                                                : Trimmed(shown));
        EXPECT_EQ(GetHeaderDate(r.view), Trimmed(TextAfter(dateLabel, state.at("date_label"))));
        ++checked;
        if (rows[k].date.empty()) {
          EXPECT_EQ(m.ListKey.front(), '@');
          ++undated;
        }
        if (rows[k].subject.empty()) ++untitled;
        if (k != i) break;
      }
    }
  }
  EXPECT_GT(checked, 20);
  if (!Japanese()) {  // the English sample has mails without a readable date and without a subject
    EXPECT_GT(undated, 0);
    EXPECT_GT(untitled, 0);
  }
}

TEST(Readers, PanesBeforeTheMailListAndTheHeaderPaneAreNotTakenForThem) {
  HostSim host;
  ASSERT_TRUE(host.ready());
  bool ok = false;
  host.Request("extra on", &ok);
  ASSERT_TRUE(ok);
  // The attachment strip's list and label come first in the window order.
  const HWND main = host.Window("main");
  ASSERT_EQ(ChildrenOfClass(main, "SysListView32").at(0), host.Window("extra_list"));
  ASSERT_EQ(ChildrenOfClass(main, "Static").at(0), host.Window("extra_label"));
  Readers r;
  ASSERT_TRUE(HostWindowsComplete(r.windows));
  EXPECT_EQ(win::Hwnd(r.windows.MailList), host.Window("list"));
  EXPECT_EQ(win::Hwnd(r.windows.DateLabel), host.Window("date_label"));
  EXPECT_EQ(win::Hwnd(r.windows.SubjectLabel), host.Window("subject_label"));
  EXPECT_EQ(win::Hwnd(r.windows.FolderTree), host.Window("tree"));
}

TEST(Readers, ATransferIsSeenOnlyInTheHostsOwnProcess) {
  HostSim host;
  ASSERT_TRUE(host.ready());
  Readers r;
  TWindowList windows;
  EXPECT_FALSE(IsHostReceiving(r.windows, windows));
  host.Request("transfer start");
  EXPECT_TRUE(IsHostReceiving(r.windows, windows));
  host.Request("transfer stop");
  EXPECT_TRUE(WaitUntil([&] { return !IsHostReceiving(r.windows, windows); }, 3000));

  HostSim other;  // a second program with a socket window of its own
  ASSERT_TRUE(other.ready());
  other.Request("transfer start");
  ASSERT_TRUE(WaitUntil([&] { return other.StateOf("transfer") == "1"; }));
  EXPECT_FALSE(IsHostReceiving(r.windows, windows));
  HostWindows none;
  EXPECT_FALSE(IsHostReceiving(none, windows));  // not attached
}

long long MemoryFigure(const HostSim& host, const char* key) {
  const std::string reply = host.Request("memory");
  const size_t at = reply.find(std::string(key) + "=");
  return at == std::string::npos ? -1 : std::atoll(reply.c_str() + at + std::strlen(key) + 1);
}

// Every reader takes a remote buffer in the host and frees it before it returns; 2,500 reads of the current
// mail are 10,000 reader calls.
TEST(Readers, TenThousandReaderCallsLeaveTheHostsMemoryAsItWas) {
  HostSim host;
  ASSERT_TRUE(host.ready());
  ASSERT_TRUE(host.ClickRow(3));
  ASSERT_TRUE(host.WaitForState("focused", "3"));
  Readers r;
  const MailRef expected = r.Current();
  // Warm up: the host's own allocations for the first requests are not ours.
  for (int i = 0; i < 20; ++i) r.Current();
  const long long bytesBefore = MemoryFigure(host, "private_bytes");
  const long long regionsBefore = MemoryFigure(host, "private_regions");
  const unsigned buffersBefore = r.view.buffersAllocated();
  const DWORD start = GetTickCount();
  for (int i = 0; i < 2500; ++i) ASSERT_EQ(r.Current(), expected) << i;
  const DWORD elapsed = GetTickCount() - start;
  const long long bytesAfter = MemoryFigure(host, "private_bytes");
  const long long regionsAfter = MemoryFigure(host, "private_regions");
  std::printf("2500 reads of the current mail (%u remote buffers) in %lu ms: host private memory %lld -> %lld bytes, "
              "%lld -> %lld regions\n",
              r.view.buffersAllocated() - buffersBefore, static_cast<unsigned long>(elapsed), bytesBefore, bytesAfter,
              regionsBefore, regionsAfter);
  // A buffer left behind would add 40 MB.
  EXPECT_LT(bytesAfter - bytesBefore, 1 << 20);
  EXPECT_LT(regionsAfter - regionsBefore, 16);
}

// A host whose thread is busy past the wait leaves the request queued and answers it later, writing into the
// buffer the request names: the buffer stays the host's, and the host lives on. The empty answer counts as
// unanswered, not as an empty list.
TEST(Readers, ARequestAnsweredLateWritesIntoMemoryThatIsStillTheHosts) {
  HostSim host;
  ASSERT_TRUE(host.ready());
  ASSERT_TRUE(host.ClickRow(2));
  ASSERT_TRUE(host.WaitForState("focused", "2"));
  Readers r;
  r.view.SetSendTimeout(300);
  ASSERT_FALSE(r.Current().Subject.empty());
  const HWND list = host.Window("list");
  const auto answers = [&](UINT ms) {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutA(list, WM_NULL, 0, 0, SMTO_NORMAL, ms, &ignored) != 0;
  };
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(host.Request("stall 1500"), "");
    ASSERT_TRUE(WaitUntil([&] { return !answers(50); })) << "the host did not get busy";
    const uint32_t before = r.view.Unanswered();
    EXPECT_EQ(r.view.ListSubItemText(2, 1, 256), "");
    EXPECT_EQ(r.view.Unanswered(), before + 1);
    ASSERT_TRUE(WaitUntil([&] { return answers(200); })) << "the host did not come back";
    EXPECT_EQ(host.StateOf("stray_requests"), "0") << "the host was left to write into a buffer taken from it";
    // Whenever the host gets to the request, the memory it names is still its own.
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_NE(r.view.lastAbandoned(), nullptr);
    ASSERT_TRUE(VirtualQueryEx(host.process().handle(), r.view.lastAbandoned(), &info, sizeof info));
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_COMMIT));
  }
  EXPECT_EQ(r.view.buffersAbandoned(), 3u);
  EXPECT_FALSE(r.Current().Subject.empty());
  EXPECT_TRUE(host.process().Running());
}

}  // namespace
}  // namespace e2e
