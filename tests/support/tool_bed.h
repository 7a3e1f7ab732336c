// A whole ToolContext made of fakes, and the host's data folders on disk: a temporary data directory with
// one account, folders whose mailbox and index files are written from a list of mails, and the host's tree
// and list in memory showing them. The tools' tests drive their commands against it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/settings.h"
#include "core/zone_time.h"
#include "host/host_windows.h"
#include "host/list_date.h"
#include "mailbox/host_edit.h"
#include "navigation/navigator.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_host.h"
#include "tests/support/fake_prompts.h"
#include "tests/support/fake_registry.h"
#include "tests/support/fake_window_list.h"
#include "tests/support/recording_hook_library.h"
#include "tests/support/temp_folder.h"
#include "tools/tool_context.h"

namespace retracer::testing {

// One mail of a folder written by the bed.
struct BedMail {
  std::string messageId;    // "<id@host>"; empty: no Message-Id header and none in the index
  std::string subject;
  uint32_t stamp = 0;       // the index's time (seconds since 1970, UTC)
  std::string extraHeaders; // further header lines, each ending in CR LF (In-Reply-To, References, ...)
  std::string body = "Body text.\r\n";
};
inline BedMail Mail(std::string messageId, std::string subject, uint32_t stamp, std::string extraHeaders = {}) {
  BedMail m;
  m.messageId = std::move(messageId);
  m.subject = std::move(subject);
  m.stamp = stamp;
  m.extraHeaders = std::move(extraHeaders);
  return m;
}

// The main window's side of the frame and of the navigation, recorded.
class RecordingToolWindow final : public HostEditPort, public NavigatorPort {
 public:
  explicit RecordingToolWindow(RecordingHookLibrary& hook) : hook_(hook) {}
  void SetNavigator(Navigator* navigator) { navigator_ = navigator; }
  void SetPrompts(Prompts* prompts) { prompts_ = prompts; }

  // HostEditPort.
  void ChangeBeckyReceiveCancel(bool cancel) override { hook_.ChangeBeckyReceiveCancel(cancel); }
  void DisableButtons() override { calls.push_back("DisableButtons"); }
  void UpdateButtons() override { calls.push_back("UpdateButtons"); }
  void EnableHostMdiWindow(bool enable) override {
    calls.push_back(enable ? "MdiWindow on" : "MdiWindow off");
    mdiEnabled = enable;
    if (failMdiEnable && enable) throw std::runtime_error("EnableWindow failed");
  }
  void PaintSystemPanel(bool) override {}
  void ShowBusyCursor(bool) override {}
  void BringHostToForeground() override {
    if (failForeground) throw std::runtime_error("SetForegroundWindow failed");
  }
  void FocusMainWindow() override { calls.push_back("Focus"); }
  bool IsHostReceiving() override {
    if (receivingAfter > 0 && --receivingAfter == 0) receiving = true;
    return receiving;
  }
  void SendHostCommand(int command) override {
    commands.push_back(command);
    if (onCommand) onCommand(command);
  }
  void ProcessMessages() override {}
  void AddLogLine(const std::string& line) override { log.push_back(line); }
  void JumpToCurrentHistoryEntry() override;
  void EnableUndo(bool enable) override { undoEnabled = enable; }
  // The main window shows these with the program's prompts, as the tools show theirs.
  void ShowErrorMessage(int messageId, int helpContext) override;

  // NavigatorPort.
  void ChangeHookEnable(bool enable) override { hook_.ChangeHookEnable(enable); }
  void DockToHost() override {}
  void ClearThreadMark() override {
    calls.push_back("ClearThreadMark");
    if (onClearThreadMark) onClearThreadMark();
  }
  void UnreadJump() override {}
  void BeginOperation() override {}
  void EndOperation() override {}
  void FolderChanging() override {
    calls.push_back("FolderChanging");
    ClearThreadMark();
    undoEnabled = false;
  }
  void RootSwitched() override {}

  std::vector<std::string> calls;
  std::vector<std::string> log;
  std::vector<int> commands;
  std::function<void(int)> onCommand;
  std::function<void()> onClearThreadMark;
  bool mdiEnabled = true;
  bool undoEnabled = false;
  bool receiving = false;
  int receivingAfter = 0;  // the host starts receiving at this receiving check (1: the first)
  bool failMdiEnable = false;
  bool failForeground = false;

 private:
  RecordingHookLibrary& hook_;
  Navigator* navigator_ = nullptr;
  Prompts* prompts_ = nullptr;
};

class ToolBed {
 public:
  // The account's tree label and its top-level folders: "Inbox" and "Outbox\Sent" (English), or the
  // Japanese labels.
  explicit ToolBed(bool japanese = false);

  FakeHost view;
  HostWindows host;
  FakeWindowList windows;
  FakeRegistry registry;
  TimeZoneInfo zone;  // UTC
  PictureListDateFormatter listDates{ListDateLocale::English()};
  FakePrompts prompts;
  RecordingHookLibrary hook;
  RecordingToolWindow window{hook};
  MailboxEditor editor{window};
  Navigator navigator{view, window};
  FakeClock clock;
  FakeRandom random;
  TRetracerSettings settings;
  ToolContext context{view,      host,     windows,   registry, zone,  listDates, prompts,
                      editor,    navigator, hook,     clock,    random, settings,  window};

  TempFolder temp;
  TreeItem root = 0;
  TreeItem inbox = 0;
  TreeItem outbox = 0;
  TreeItem sent = 0;

  // A folder below `parent` with its files (`relative` below the account directory, without extension).
  TreeItem AddFolder(TreeItem parent, const std::string& label);
  // Writes the folder's mailbox and index from `mails` and has the list show them, in that order.
  void WriteFolder(TreeItem folder, const std::vector<BedMail>& mails);
  // The bytes of a folder's file ("mbx", "idx", "rbk"); empty when missing.
  std::string FileOf(TreeItem folder, const std::string& ext) const;
  std::string PathOf(TreeItem folder, const std::string& ext) const;
  // The user selects the folder and focuses the row; the program observes it and the header pane shows
  // the mail.
  void Select(TreeItem folder, int row);
  // The list date text of an index time.
  std::string ListDateOf(uint32_t stamp) const;
  // What a mail's message looks like in the mailbox.
  static std::string MessageText(const BedMail& mail);
  // The index as the host builds it from the mailbox: one line per message, the parent field from the last
  // Message-Id of In-Reply-To, else of References.
  std::string IndexFromMailbox(const std::string& mailbox) const;
  // The host's rebuild of a folder's index from its mailbox (the command the tools send).
  void RebuildIndex(TreeItem folder);

 private:
  std::string RelativeOf(TreeItem folder) const;
  std::string accountDir_;
  std::vector<std::pair<TreeItem, std::string>> folders_;
};

}  // namespace retracer::testing
