// The frame every repair tool puts around its work, and the exchange, abandon and undo steps that put a
// rewritten mailbox into effect and take it back. The main window implements HostEditPort and owns one
// MailboxEditor.
#pragma once

#include <cstdint>
#include <string>

#include "core/status.h"
#include "mailbox/byte_stream.h"
#include "mailbox/exchange.h"
#include "mailbox/file_stamp.h"
#include "mailbox/index_file.h"

namespace retracer {

// The host's menu commands (WM_COMMAND sent to its main window).
inline constexpr int kHostCmdPreEdit = 32859;
inline constexpr int kHostCmdReorganize = 32853;
// kHostCmdRebuildIndex (32884) is in mailbox/data_folders.h.

// Help context of the tools' "while receiving" messages.
inline constexpr int kReceivingHelpContext = 40;

// What the steps need from the main window, the hook library and the host.
class HostEditPort {
 public:
  virtual ~HostEditPort() = default;
  // ChangeBeckyReceiveCancel of the hook library.
  virtual void ChangeBeckyReceiveCancel(bool cancel) = 0;
  virtual void DisableButtons() = 0;
  virtual void UpdateButtons() = 0;
  // EnableWindow of the host's MDI window.
  virtual void EnableHostMdiWindow(bool enable) = 0;
  // The system panel in the colour of active (true) or inactive captions.
  virtual void PaintSystemPanel(bool activeCaption) = 0;
  // The hourglass (true) or the default cursor.
  virtual void ShowBusyCursor(bool busy) = 0;
  // SetForegroundWindow of the host's main window.
  virtual void BringHostToForeground() = 0;
  // The keyboard focus to our main window.
  virtual void FocusMainWindow() = 0;
  virtual bool IsHostReceiving() = 0;
  // WM_COMMAND `command` sent (not posted) to the host's main window.
  virtual void SendHostCommand(int command) = 0;
  // Lets our own message queue run dry.
  virtual void ProcessMessages() = 0;
  virtual void AddLogLine(const std::string& line) = 0;
  // JumpToMail with the current history entry.
  virtual void JumpToCurrentHistoryEntry() = 0;
  // Enables or disables the undo menu item (RepairTPop).
  virtual void EnableUndo(bool enable) = 0;
  // A numbered message of the string table in an error box ("Error - Retracer"); no Help button for 0.
  virtual void ShowErrorMessage(int messageId, int helpContext) = 0;
  // A numbered message with a "%s" that names a file, in an error box. Without an override the file's
  // name goes to the log and the message is shown as it stands.
  virtual void ShowErrorMessageForFile(int messageId, const std::string& path) {
    AddLogLine(path);
    ShowErrorMessage(messageId, 0);
  }
};

enum class ApplyResult {
  kExchanged,      // the new text is the mailbox now
  kHostReceiving,  // the tool's receiving message was shown; the new text waits in the backup for undo
  kNotExchanged,   // the exchange could not be made (message 65284, or 65341 naming a file that holds
                   // mail); the folder is as it was
};

class MailboxEditor {
 public:
  explicit MailboxEditor(HostEditPort& port) : port_(port) {}

  // The rewrite (see RewriteHeader in mailbox/rewrite.h); its read and write errors are shown through the
  // port. Only a rewrite that succeeded can be applied.
  Status RewriteHeader(const std::string& MbxPath, const TBeckyIdxFormat& entry, const std::string& Value, int Mode);
  // The same with 0 for success and -1 for any failure.
  int32_t RewriteMailHeader(const std::string& MbxPath, const TBeckyIdxFormat& entry, const std::string& Value,
                            int Mode) {
    return RewriteHeader(MbxPath, entry, Value, Mode).ok() ? 0 : -1;
  }

  // The frame: the host takes no commands or transfers of its own, our buttons and its MDI window are
  // disabled, the panel is grey and the cursor an hourglass.
  void BeginHostEdit();
  // Closes the frame on every way out; only a normal end gives the focus back to our window.
  void EndHostEdit(bool normalEnd);

  // Has the host finish its own work before its files are read.
  void SendPreEditCommand();
  // Has the host rebuild the shown folder's index, or reorganize its mailbox.
  void ReloadHostIndex(bool Reorganize);

  // After a rewrite of this mailbox succeeded (the last rewrite through this editor, and its backup still as
  // that rewrite left it): the mailbox becomes the undo target and undo is offered; unless the host is
  // receiving (then `receivingMessageId` is shown, help context 40), mailbox and backup are exchanged. The
  // tool then rebuilds the index (ReloadHostIndex(false)) and ends the run on any result but kExchanged.
  // Without such a rewrite nothing is exchanged or offered: 65284, kNotExchanged.
  ApplyResult ApplyRewrite(const std::string& MbxPath, int receivingMessageId);
  // Exchanges back, rebuilds the index, jumps to the current history entry and withdraws the undo offer.
  void AbandonChange();
  // The undo menu item: the abandon steps with no question, inside the tools' frame (the host starts no
  // transfer or command of its own meanwhile); while the host is receiving nothing is exchanged (65342)
  // and the undo stays on offer.
  void RepairMbxPopupClick();

  const std::string& UndoMailbox() const { return FUndoMailbox; }

  // Reads and writes of the rewrite go through `storage` (tests make them fail).
  void SetStorage(MailboxStorage* storage) { storage_ = storage; }

 private:
  // Exchanges the undo target's files when they are still as we left them; false (and 65284) otherwise.
  bool ExchangeUndoTarget();
  // Tells the user of an exchange that had to be left with three files (65341); true then.
  bool ReportLeftExchange(Recovery recovery);

  HostEditPort& port_;
  MailboxStorage* storage_ = nullptr;
  std::string FUndoMailbox;
  // What the undo target's mailbox and backup looked like when we last handled them: an exchange is only
  // made while both still do, so mail the host has added since is never swapped away.
  FileStamp undoMailbox_;
  FileStamp undoBackup_;
  // Stamps of the last rewrite's mailbox and backup, taken over by ApplyRewrite.
  std::string rewrittenPath_;
  FileStamp rewrittenMailbox_;
  FileStamp rewrittenBackup_;
};

// BeginHostEdit now, EndHostEdit on every way out of the scope; Finish() marks the normal end.
class HostEditScope {
 public:
  explicit HostEditScope(MailboxEditor& editor) : editor_(editor) { editor_.BeginHostEdit(); }
  ~HostEditScope() {
    // A destructor must not throw; the frame's steps only call the window system.
    try {
      editor_.EndHostEdit(normal_);
    } catch (...) {
    }
  }
  HostEditScope(const HostEditScope&) = delete;
  HostEditScope& operator=(const HostEditScope&) = delete;
  void Finish() { normal_ = true; }

 private:
  MailboxEditor& editor_;
  bool normal_ = false;
};

}  // namespace retracer
