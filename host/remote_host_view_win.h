// The host's tree, list and header labels read and driven from our process: control messages sent across
// processes with their structures and texts in a remote buffer.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>

#include "host/host_view.h"
#include "host/host_windows.h"
#include "host/remote_buffer_win.h"

namespace retracer {

class RemoteHostView final : public HostView {
 public:
  // `processMessages` runs the program's own pending messages (its notifications and timer ticks).
  RemoteHostView(const HostWindows& host, const RemoteMemoryFunctions& functions,
                 std::function<void()> processMessages);

  bool TreeIsWindow() override;
  TreeItem TreeGetNextItem(TreeRelation relation, TreeItem item) override;
  std::string TreeItemText(TreeItem item) override;
  void TreeEnsureVisible(TreeItem item) override;
  bool TreeSelectItem(TreeItem item) override;

  bool ListIsWindow() override;
  int ListItemCount() override;
  int ListGetNextItem(int start, int flags) override;
  std::string ListSubItemText(int row, int subItem, int bufferBytes) override;
  int32_t ListItemParam(int row) override;
  int ListFindParam(int32_t param) override;
  void ListEnsureVisible(int row) override;
  void ListSetRowState(int row, bool selectedAndFocused) override;

  bool DateLabelKnown() override { return host_.DateLabel != 0; }
  bool SubjectLabelKnown() override { return host_.SubjectLabel != 0; }
  std::string DateLabelText(int bufferBytes) override;
  std::string SubjectLabelText(int bufferBytes) override;

  bool HostModal() override;
  void WaitForEvents(uint32_t maxMs) override;
  uint32_t TickCount() override { return GetTickCount(); }

  uint32_t Unanswered() const override { return unanswered_; }

  // Remote buffers allocated so far (each freed again before its request or hold ends, unless abandoned).
  unsigned buffersAllocated() const { return allocations_; }
  // Buffers left to the host because it did not answer their request in time, in the host's process now.
  unsigned buffersAbandoned() const { return abandoned_; }
  // The host's address of the last of them (null: none).
  const void* lastAbandoned() const { return lastAbandoned_; }
  // At most this many are left to one host process; beyond it, requests that need a buffer go unanswered
  // until another host process is attached.
  static constexpr unsigned kMaxAbandoned = 32;
  // The time a request waits for the host's answer.
  void SetSendTimeout(UINT ms) { sendTimeoutMs_ = ms; }

 protected:
  void AcquireBuffer() override;
  void ReleaseBuffer() override;

 private:
  // A buffer for one request: the held one, or a fresh one freed when the request ends.
  class Lease;

  std::optional<LRESULT> Send(HWND control, UINT msg, WPARAM wParam, LPARAM lParam);
  std::string ReadText(size_t bytes);
  static std::string LabelText(WindowHandle label, int bufferBytes);

  const HostWindows& host_;
  RemoteBuffer buffer_;
  std::function<void()> processMessages_;
  // A buffer may be had for the host of `control` (fewer than kMaxAbandoned were left to its process).
  bool MayAllocate(HWND control);

  int holds_ = 0;
  unsigned allocations_ = 0;
  unsigned abandoned_ = 0;
  const void* lastAbandoned_ = nullptr;
  DWORD abandonedIn_ = 0;  // the host process the abandoned buffers are in
  uint32_t unanswered_ = 0;
  UINT sendTimeoutMs_;
};

}  // namespace retracer
