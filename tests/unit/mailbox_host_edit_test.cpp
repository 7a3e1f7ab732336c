// The tool frame and the apply, abandon and undo steps against a recorded main window and host.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "core/file_ops.h"
#include "mailbox/data_folders.h"
#include "mailbox/host_edit.h"
#include "mailbox/rewrite.h"
#include "resources/resource_ids.h"
#include "tests/unit/mailbox_test_support.h"

namespace retracer {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;
using Calls = std::vector<std::string>;

// The frame around the undo.
Calls InFrame(const Calls& inner, bool normalEnd = true) {
  Calls out{"ReceiveCancel on", "DisableButtons", "MdiWindow off", "Panel inactive", "Hourglass"};
  out.insert(out.end(), inner.begin(), inner.end());
  for (const char* c : {"MdiWindow on", "HostForeground", "UpdateButtons", "Panel active", "DefaultCursor",
                        "ReceiveCancel off"})
    out.push_back(c);
  if (normalEnd) out.push_back("Focus");
  return out;
}

// Records every step as a line; the host can be made to receive or to answer a command.
class RecordingPort final : public HostEditPort {
 public:
  void ChangeBeckyReceiveCancel(bool cancel) override { Add("ReceiveCancel", cancel); }
  void DisableButtons() override { calls.push_back("DisableButtons"); }
  void UpdateButtons() override { calls.push_back("UpdateButtons"); }
  void EnableHostMdiWindow(bool enable) override { Add("MdiWindow", enable); }
  void PaintSystemPanel(bool active) override { calls.push_back(active ? "Panel active" : "Panel inactive"); }
  void ShowBusyCursor(bool busy) override { calls.push_back(busy ? "Hourglass" : "DefaultCursor"); }
  void BringHostToForeground() override { calls.push_back("HostForeground"); }
  void FocusMainWindow() override { calls.push_back("Focus"); }
  bool IsHostReceiving() override {
    calls.push_back("IsHostReceiving");
    return receiving;
  }
  void SendHostCommand(int command) override {
    calls.push_back("Command " + std::to_string(command));
    if (onCommand) onCommand(command);
  }
  void ProcessMessages() override { calls.push_back("ProcessMessages"); }
  void AddLogLine(const std::string& line) override { calls.push_back("Log " + line); }
  void JumpToCurrentHistoryEntry() override { calls.push_back("Jump"); }
  void EnableUndo(bool enable) override {
    Add("Undo", enable);
    undoEnabled = enable;
  }
  void ShowErrorMessage(int id, int help) override {
    calls.push_back("Message " + std::to_string(id) + " help " + std::to_string(help));
  }

  Calls calls;
  bool receiving = false;
  bool undoEnabled = false;
  std::function<void(int)> onCommand;

 private:
  void Add(const std::string& what, bool on) { calls.push_back(what + (on ? " on" : " off")); }
};

TEST(HostEdit, TheFrameClosesInTheOrderItOpened) {
  RecordingPort port;
  MailboxEditor editor(port);
  editor.BeginHostEdit();
  EXPECT_EQ(port.calls, (Calls{"ReceiveCancel on", "DisableButtons", "MdiWindow off", "Panel inactive", "Hourglass"}));
  port.calls.clear();
  editor.EndHostEdit(true);
  EXPECT_EQ(port.calls, (Calls{"MdiWindow on", "HostForeground", "UpdateButtons", "Panel active", "DefaultCursor",
                               "ReceiveCancel off", "Focus"}));
  port.calls.clear();
  editor.EndHostEdit(false);
  EXPECT_EQ(port.calls.back(), "ReceiveCancel off");  // only a normal end takes the focus
}

TEST(HostEdit, TheScopeClosesTheFrameOnEveryWayOut) {
  RecordingPort port;
  MailboxEditor editor(port);
  EXPECT_THROW(
      {
        HostEditScope scope(editor);
        throw std::runtime_error("a failing tool");
      },
      std::runtime_error);
  EXPECT_EQ(port.calls.back(), "ReceiveCancel off");
  port.calls.clear();
  {
    HostEditScope scope(editor);
    scope.Finish();
  }
  EXPECT_EQ(port.calls.back(), "Focus");
}

TEST(HostEdit, CommandsToTheHost) {
  RecordingPort port;
  MailboxEditor editor(port);
  editor.SendPreEditCommand();
  editor.ReloadHostIndex(false);
  editor.ReloadHostIndex(true);
  EXPECT_EQ(port.calls, (Calls{"Command 32859", "ProcessMessages", "Log IDX Reconstruct", "Command 32884",
                               "Log MBX Reorganize", "Command 32853"}));
}

class ApplyAndUndo : public ::testing::Test {
 protected:
  void SetUp() override {
    mbx = tmp.path() + "InBox.mbx";
    rbk = tmp.path() + "InBox.rbk";
    WriteFileBytes(mbx, kOriginal);
  }

  // The rewrite of the second message's Date, as a tool makes it.
  void Rewrite() {
    TBeckyIdxFormat entry;
    entry.Offset = static_cast<int32_t>(kFirst.size());
    ASSERT_EQ(editor.RewriteMailHeader(mbx, entry, " new date", rmDate), 0);
  }
  void AppendMail() {
    std::FILE* f = fs::Open(mbx, "ab");
    std::fputs(kArrived.c_str(), f);
    std::fclose(f);
  }

  const std::string kFirst = "From: a\r\nDate: one\r\n\r\nBody one.\r\n";
  const std::string kOriginal = kFirst + "From: b\r\nDate: two\r\n\r\nBody two.\r\n";
  const std::string kChanged = kFirst + "From: b\r\nDate: new date\r\n\r\nBody two.\r\n";
  const std::string kArrived = "From: c\r\n\r\nA new mail.\r\n";
  TempFolder tmp;
  std::string mbx, rbk;
  RecordingPort port;
  MailboxEditor editor{port};
};

TEST_F(ApplyAndUndo, ApplyExchangesAndAbandonExchangesBack) {
  Rewrite();
  EXPECT_EQ(editor.ApplyRewrite(mbx, IDS_DATE_RECEIVING), ApplyResult::kExchanged);
  EXPECT_EQ(port.calls, (Calls{"Undo on", "IsHostReceiving"}));
  EXPECT_EQ(editor.UndoMailbox(), mbx);
  EXPECT_EQ(ReadFileBytes(mbx), kChanged);
  EXPECT_EQ(ReadFileBytes(rbk), kOriginal);

  port.calls.clear();
  editor.AbandonChange();
  EXPECT_EQ(port.calls, (Calls{"Log IDX Reconstruct", "Command 32884", "Jump", "Undo off"}));
  EXPECT_EQ(ReadFileBytes(mbx), kOriginal);
  EXPECT_EQ(ReadFileBytes(rbk), kChanged);  // the corrected text stays in the backup
}

TEST_F(ApplyAndUndo, WhileTheHostReceivesTheChangeWaitsForUndo) {
  Rewrite();
  port.receiving = true;
  EXPECT_EQ(editor.ApplyRewrite(mbx, IDS_DATE_RECEIVING), ApplyResult::kHostReceiving);
  EXPECT_EQ(port.calls, (Calls{"Undo on", "IsHostReceiving", "Message 65291 help 40"}));
  EXPECT_EQ(ReadFileBytes(mbx), kOriginal);
  EXPECT_TRUE(port.undoEnabled);

  // Undo (no question) exchanges only once the host has stopped receiving, with the host held off.
  port.calls.clear();
  editor.RepairMbxPopupClick();
  EXPECT_EQ(port.calls, InFrame({"IsHostReceiving", "Message 65342 help 0"}, false));
  EXPECT_EQ(ReadFileBytes(mbx), kOriginal);
  EXPECT_TRUE(port.undoEnabled);

  port.receiving = false;
  port.calls.clear();
  editor.RepairMbxPopupClick();
  EXPECT_EQ(port.calls, InFrame({"IsHostReceiving", "Log IDX Reconstruct", "Command 32884", "Jump", "Undo off"}));
  EXPECT_EQ(ReadFileBytes(mbx), kChanged);
}

TEST_F(ApplyAndUndo, MailTheHostAddedIsNeverExchangedAway) {
  // After the exchange, new mail arrives in the folder; undoing would put it out of sight in the backup.
  Rewrite();
  ASSERT_EQ(editor.ApplyRewrite(mbx, IDS_DATE_RECEIVING), ApplyResult::kExchanged);
  AppendMail();
  port.calls.clear();
  editor.RepairMbxPopupClick();
  EXPECT_EQ(port.calls, InFrame({"IsHostReceiving", "Message 65284 help 0", "Log IDX Reconstruct", "Command 32884",
                                 "Jump", "Undo off"}));
  EXPECT_EQ(ReadFileBytes(mbx), kChanged + kArrived);
  EXPECT_EQ(ReadFileBytes(rbk), kOriginal);

  // The same while the change waited for the host to finish receiving.
  WriteFileBytes(mbx, kOriginal);
  Rewrite();
  port.receiving = true;
  ASSERT_EQ(editor.ApplyRewrite(mbx, IDS_DATE_RECEIVING), ApplyResult::kHostReceiving);
  AppendMail();
  port.receiving = false;
  editor.RepairMbxPopupClick();
  EXPECT_EQ(ReadFileBytes(mbx), kOriginal + kArrived);
}

TEST_F(ApplyAndUndo, WhatTheHostDoesOnOurOwnCommandsDoesNotBlockTheAbandon) {
  // Reorganizing rewrites the mailbox (here: the host writes it anew, a little larger).
  port.onCommand = [&](int command) {
    if (command == kHostCmdReorganize) WriteFileBytes(mbx, kChanged + "\r\n");
  };
  Rewrite();
  ASSERT_EQ(editor.ApplyRewrite(mbx, IDS_DATE_RECEIVING), ApplyResult::kExchanged);
  editor.ReloadHostIndex(false);
  editor.ReloadHostIndex(true);
  port.calls.clear();
  editor.AbandonChange();
  EXPECT_EQ(port.calls, (Calls{"Log IDX Reconstruct", "Command 32884", "Jump", "Undo off"}));
  EXPECT_EQ(ReadFileBytes(mbx), kOriginal);
}

// Mailbox, backup and a file under the exchange name: mail waits out of the host's sight, and the user is
// told which file holds it; none of the three is touched.
TEST_F(ApplyAndUndo, MailLeftUnderTheExchangeNameIsReportedByName) {
  Rewrite();
  const std::string left = tmp.path() + "InBox.tmpmbx";
  WriteFileBytes(left, "From: z\r\n\r\nmail before an exchange\r\n");
  EXPECT_EQ(editor.ApplyRewrite(mbx, IDS_THREAD_RECEIVING), ApplyResult::kNotExchanged);
  EXPECT_EQ(port.calls, (Calls{"Undo on", "IsHostReceiving", "Log " + left, "Message 65341 help 0"}));
  EXPECT_EQ(ReadFileBytes(mbx), kOriginal);
  EXPECT_EQ(ReadFileBytes(rbk), kChanged);
  EXPECT_EQ(ReadFileBytes(left), "From: z\r\n\r\nmail before an exchange\r\n");
}

TEST_F(ApplyAndUndo, AFailedRewriteShowsTheEnginesMessage) {
  class NoDisk final : public MailboxStorage {
   public:
    std::unique_ptr<ByteSource> OpenRead(const std::string& path, Status& status) override {
      return FileMailboxStorage().OpenRead(path, status);
    }
    std::unique_ptr<ByteSink> Create(const std::string&, Status&) override {
      class Full final : public ByteSink {
        bool Write(const char*, size_t) override { return false; }
        bool Finish() override { return true; }
      };
      return std::make_unique<Full>();
    }
  } storage;
  editor.SetStorage(&storage);
  TBeckyIdxFormat entry;
  EXPECT_EQ(editor.RewriteMailHeader(mbx, entry, "x", rmDate), -1);
  EXPECT_EQ(port.calls, (Calls{"Message 65284 help 0"}));
}

// Only the backup the last successful rewrite of this mailbox wrote is ever exchanged: any other one holds
// text the user was not shown (an older change, or a copy a failed rewrite did not replace).
TEST_F(ApplyAndUndo, OnlyTheBackupOfTheLastSuccessfulRewriteIsApplied) {
  const std::string older = "From: b\r\nDate: an older change\r\n\r\n";
  TBeckyIdxFormat notThere;
  notThere.Offset = 3;
  const struct {
    const char* name;
    std::function<void()> before;
  } cases[] = {
      {"no rewrite at all", [] {}},
      {"a failed rewrite after a successful one",
       [&] {
         Rewrite();
         WriteFileBytes(rbk, older);
         EXPECT_EQ(editor.RewriteMailHeader(mbx, notThere, "x", rmDate), -1);
       }},
      {"a rewrite of another mailbox",
       [&] {
         WriteFileBytes(tmp.path() + "Other.mbx", kOriginal);
         TBeckyIdxFormat entry;
         entry.Offset = static_cast<int32_t>(kFirst.size());
         EXPECT_EQ(editor.RewriteMailHeader(tmp.path() + "Other.mbx", entry, "x", rmDate), 0);
       }},
      {"a second apply of one rewrite",
       [&] {
         Rewrite();
         ASSERT_EQ(editor.ApplyRewrite(mbx, IDS_DATE_RECEIVING), ApplyResult::kExchanged);
         editor.AbandonChange();
       }},
  };
  for (const auto& c : cases) {
    WriteFileBytes(mbx, kOriginal);
    WriteFileBytes(rbk, older);
    c.before();
    const std::optional<std::string> mailbox = ReadFileBytes(mbx), backup = ReadFileBytes(rbk);
    port.calls.clear();
    port.undoEnabled = false;
    EXPECT_EQ(editor.ApplyRewrite(mbx, IDS_DATE_RECEIVING), ApplyResult::kNotExchanged) << c.name;
    EXPECT_EQ(port.calls, (Calls{"Message 65284 help 0"})) << c.name;
    EXPECT_FALSE(port.undoEnabled) << c.name;
    EXPECT_EQ(ReadFileBytes(mbx), mailbox) << c.name;
    EXPECT_EQ(ReadFileBytes(rbk), backup) << c.name;
  }
}

// Every exchange first checks that mailbox and backup are still the files it left: a file written or
// replaced meanwhile (mail the host added, a backup another program put there) is never swapped.
TEST_F(ApplyAndUndo, AnExchangeRefusesFilesThatChangedMeanwhile) {
  const std::string foreign = "From: x\r\n\r\nA foreign backup, longer than the others.\r\n";
  const struct {
    const char* name;
    bool beforeApply;  // else between the apply and the undo
    bool backup;       // else the mailbox
  } cases[] = {
      {"backup replaced before the apply", true, true},
      {"mailbox written before the apply", true, false},
      {"backup replaced before the undo", false, true},
      {"mailbox written before the undo", false, false},
  };
  for (const auto& c : cases) {
    WriteFileBytes(mbx, kOriginal);
    Rewrite();
    if (!c.beforeApply) {
      ASSERT_EQ(editor.ApplyRewrite(mbx, IDS_DATE_RECEIVING), ApplyResult::kExchanged) << c.name;
    }
    if (c.backup) {
      WriteFileBytes(rbk, foreign);
    } else {
      AppendMail();
    }
    const std::optional<std::string> mailbox = ReadFileBytes(mbx), backup = ReadFileBytes(rbk);
    port.calls.clear();
    if (c.beforeApply) {
      EXPECT_EQ(editor.ApplyRewrite(mbx, IDS_DATE_RECEIVING), ApplyResult::kNotExchanged) << c.name;
    } else {
      editor.RepairMbxPopupClick();
    }
    EXPECT_EQ(std::count(port.calls.begin(), port.calls.end(), "Message 65284 help 0"), 1) << c.name;
    EXPECT_EQ(ReadFileBytes(mbx), mailbox) << c.name;
    EXPECT_EQ(ReadFileBytes(rbk), backup) << c.name;
  }
}

}  // namespace
}  // namespace retracer
