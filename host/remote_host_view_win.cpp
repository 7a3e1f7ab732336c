// Cross-process requests to the host's controls.
#include "host/remote_host_view_win.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "core/code_page.h"
#include "host/host_windows_win.h"
#include "win/handle.h"

namespace retracer {
namespace {

// A host that does not answer for this long is treated as gone for the request; its reply never hangs us.
constexpr UINT kSendTimeoutMs = 30000;

}  // namespace

// A request uses the held buffer when a hold is active and its buffer exists. Otherwise it
// allocates its own, and the destructor frees it; this happens also when the allocation was
// refused or failed, in which case Free only resets the buffer's state.
class RemoteHostView::Lease {
 public:
  explicit Lease(RemoteHostView& view, HWND control) : view_(view) {
    // Inside a hold the shared buffer is reused and left for ReleaseBuffer to free.
    if (view_.holds_ > 0 && view_.buffer_.allocated()) return;
    owned_ = true;
    // owned_ is set before the checks, so a refused allocation still leaves the destructor to
    // reset the buffer.
    if (!view_.MayAllocate(control)) return;
    if (view_.buffer_.Allocate(control)) ++view_.allocations_;
  }
  ~Lease() {
    if (owned_) view_.buffer_.Free();
  }
  explicit operator bool() const { return view_.buffer_.allocated(); }
  RemoteBuffer& buffer() const { return view_.buffer_; }

 private:
  RemoteHostView& view_;
  bool owned_ = false;
};

RemoteHostView::RemoteHostView(const HostWindows& host, const RemoteMemoryFunctions& functions,
                               std::function<void()> processMessages)
    : host_(host), buffer_(functions), processMessages_(std::move(processMessages)), sendTimeoutMs_(kSendTimeoutMs) {}

// The abandoned count belongs to one host process. A control in another process restarts the count
// at 0. Once kMaxAbandoned buffers have been left with that process, each refusal also counts as
// an unanswered request.
bool RemoteHostView::MayAllocate(HWND control) {
  DWORD pid = 0;
  GetWindowThreadProcessId(control, &pid);
  if (pid != abandonedIn_) {
    abandonedIn_ = pid;
    abandoned_ = 0;
  }
  if (abandoned_ < kMaxAbandoned) return true;
  ++unanswered_;
  return false;
}

void RemoteHostView::AcquireBuffer() {
  const HWND main = win::Hwnd(host_.MainFrame);
  // Only the outermost acquire allocates, for the main frame's process; nested ones only count. If
  // the allocation fails, holds_ is still raised, and each Lease then makes its own buffer.
  if (holds_++ == 0 && MayAllocate(main) && buffer_.Allocate(main)) ++allocations_;
}

void RemoteHostView::ReleaseBuffer() {
  // The last release frees the shared buffer. A buffer abandoned meanwhile was already let go by
  // Abandon, so Free then only resets.
  if (--holds_ == 0) buffer_.Free();
}

std::optional<LRESULT> RemoteHostView::Send(HWND control, UINT msg, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  // SMTO_ABORTIFHUNG gives up at once on a host the system sees as hung; otherwise the call waits
  // up to sendTimeoutMs_, which is 30 s unless SetSendTimeout changed it.
  if (SendMessageTimeoutA(control, msg, wParam, lParam, SMTO_NORMAL | SMTO_ABORTIFHUNG, sendTimeoutMs_, &result))
    return static_cast<LRESULT>(result);
  // A control that is gone answers nothing because there is nothing; one that is there did not answer.
  if (!IsWindow(control)) return std::nullopt;
  ++unanswered_;
  // The request stays queued with the host, which may still answer it and write into the buffer it names.
  if (buffer_.allocated() && lParam == reinterpret_cast<LPARAM>(buffer_.address())) {
    // Only a buffer named by this request as its lParam is given up. A request such as
    // TVM_GETNEXTITEM, which passes an item handle, leaves the buffer in place.
    lastAbandoned_ = buffer_.address();
    buffer_.Abandon();
    ++abandoned_;
  }
  return std::nullopt;
}

std::string RemoteHostView::ReadText(size_t bytes) {
  // The reply text starts at kTextOffset, and Read fails unless bytes fits within kSize -
  // kTextOffset; ListSubItemText clamps to ensure this.
  std::string text(bytes, '\0');
  if (!buffer_.Read(RemoteBuffer::kTextOffset, text.data(), bytes)) return "";
  const size_t end = text.find('\0');
  // The text ends at the first zero: "Inbox\0..." gives "Inbox".
  if (end != std::string::npos) {
    text.resize(end);
  } else {
    // No terminating zero within the buffer: keep what fits, never half a double-byte character.
    text.resize(SystemCodePage().CharBoundaryAtOrBefore(text, bytes - 1));
  }
  return text;
}

bool RemoteHostView::TreeIsWindow() { return IsWindow(win::Hwnd(host_.FolderTree)) != 0; }

TreeItem RemoteHostView::TreeGetNextItem(TreeRelation relation, TreeItem item) {
  if (!TreeIsWindow()) return 0;
  // The relation is used as the index, so the order of this array must match the values of
  // TreeRelation.
  static const UINT kCodes[] = {TVGN_ROOT, TVGN_NEXT, TVGN_CHILD, TVGN_PARENT, TVGN_CARET};
  const auto r = Send(win::Hwnd(host_.FolderTree), TVM_GETNEXTITEM, kCodes[static_cast<int>(relation)],
                      static_cast<LPARAM>(item));
  // No answer gives item 0, the same as no such item.
  return r ? static_cast<TreeItem>(*r) : 0;
}

std::string RemoteHostView::TreeItemText(TreeItem item) {
  constexpr int kBytes = 1024;
  if (!TreeIsWindow()) return "";
  Lease lease(*this, win::Hwnd(host_.FolderTree));
  if (!lease) return "";
  TVITEMA tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = reinterpret_cast<HTREEITEM>(item);
  // pszText is the host's address of the text area after the structure, so the control writes the
  // label into the same buffer.
  tv.pszText = lease.buffer().address() + RemoteBuffer::kTextOffset;
  tv.cchTextMax = kBytes;
  // A zero written at the start of the text makes a reply that writes no text read back as empty.
  const char zero = 0;
  if (!lease.buffer().Write(0, &tv, sizeof tv) || !lease.buffer().Write(RemoteBuffer::kTextOffset, &zero, 1))
    return "";
  const auto r = Send(win::Hwnd(host_.FolderTree), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(lease.buffer().address()));
  // TVM_GETITEM answers 0 for an item it does not know; that case and no answer both give an empty
  // label.
  if (!r || !*r) return "";
  return ReadText(kBytes);
}

void RemoteHostView::TreeEnsureVisible(TreeItem item) {
  if (TreeIsWindow()) Send(win::Hwnd(host_.FolderTree), TVM_ENSUREVISIBLE, 0, static_cast<LPARAM>(item));
}

bool RemoteHostView::TreeSelectItem(TreeItem item) {
  if (!TreeIsWindow()) return false;
  const auto r = Send(win::Hwnd(host_.FolderTree), TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(item));
  return r && *r != 0;
}

bool RemoteHostView::ListIsWindow() { return IsWindow(win::Hwnd(host_.MailList)) != 0; }

int RemoteHostView::ListItemCount() {
  if (!ListIsWindow()) return 0;
  const auto r = Send(win::Hwnd(host_.MailList), LVM_GETITEMCOUNT, 0, 0);
  return r ? static_cast<int>(*r) : 0;
}

int RemoteHostView::ListGetNextItem(int start, int flags) {
  if (!ListIsWindow()) return -1;
  const UINT lvni = ((flags & kFocused) ? LVNI_FOCUSED : 0) | ((flags & kSelected) ? LVNI_SELECTED : 0);
  const auto r = Send(win::Hwnd(host_.MailList), LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(lvni, 0));
  return r ? static_cast<int>(*r) : -1;
}

std::string RemoteHostView::ListSubItemText(int row, int subItem, int bufferBytes) {
  if (!ListIsWindow()) return "";
  Lease lease(*this, win::Hwnd(host_.MailList));
  if (!lease) return "";
  // The clamp keeps the text inside the buffer: at most 4096 - 40 = 4056 bytes. A request for 256
  // bytes passes unchanged.
  const size_t bytes = std::min<size_t>(static_cast<size_t>(bufferBytes), RemoteBuffer::kSize - RemoteBuffer::kTextOffset);
  LVITEMA lv{};
  lv.mask = LVIF_TEXT;
  lv.iItem = row;
  lv.iSubItem = subItem;
  lv.pszText = lease.buffer().address() + RemoteBuffer::kTextOffset;
  lv.cchTextMax = static_cast<int>(bytes);
  const char zero = 0;
  if (!lease.buffer().Write(0, &lv, RemoteBuffer::kTextOffset) ||
      !lease.buffer().Write(RemoteBuffer::kTextOffset, &zero, 1))
    return "";
  const auto r = Send(win::Hwnd(host_.MailList), LVM_GETITEMA, static_cast<WPARAM>(row),
                      reinterpret_cast<LPARAM>(lease.buffer().address()));
  // Any answer is accepted; the text is whatever the buffer holds after the reply.
  if (!r) return "";
  return ReadText(bytes);
}

int32_t RemoteHostView::ListItemParam(int row) {
  if (!ListIsWindow()) return -1;
  Lease lease(*this, win::Hwnd(host_.MailList));
  if (!lease) return -1;
  LVITEMA lv{};
  lv.mask = LVIF_PARAM;
  lv.iItem = row;
  if (!lease.buffer().Write(0, &lv, RemoteBuffer::kTextOffset)) return -1;
  const auto r = Send(win::Hwnd(host_.MailList), LVM_GETITEMA, static_cast<WPARAM>(row),
                      reinterpret_cast<LPARAM>(lease.buffer().address()));
  if (!r || !*r) return -1;
  LVITEMA back{};
  // The structure is read back after the reply, because the control wrote lParam into the buffer.
  if (!lease.buffer().Read(0, &back, RemoteBuffer::kTextOffset)) return -1;
  return static_cast<int32_t>(back.lParam);
}

int RemoteHostView::ListFindParam(int32_t param) {
  if (!ListIsWindow()) return -1;
  Lease lease(*this, win::Hwnd(host_.MailList));
  if (!lease) return -1;
  LVFINDINFOA find{};
  find.flags = LVFI_PARAM;
  // LVFI_PARAM finds the row whose item data equals param; a start of -1 searches from the first
  // row, and -1 comes back when there is no match.
  find.lParam = param;
  if (!lease.buffer().Write(0, &find, sizeof find)) return -1;
  const auto r = Send(win::Hwnd(host_.MailList), LVM_FINDITEMA, static_cast<WPARAM>(-1),
                      reinterpret_cast<LPARAM>(lease.buffer().address()));
  return r ? static_cast<int>(*r) : -1;
}

void RemoteHostView::ListEnsureVisible(int row) {
  // FALSE asks for the whole row to be scrolled into view, not only part of it.
  if (ListIsWindow()) Send(win::Hwnd(host_.MailList), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

void RemoteHostView::ListSetRowState(int row, bool selectedAndFocused) {
  if (!ListIsWindow()) return;
  Lease lease(*this, win::Hwnd(host_.MailList));
  if (!lease) return;
  LVITEMA lv{};
  lv.mask = LVIF_STATE;
  lv.iItem = row;
  lv.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  // stateMask covers both bits, so false clears selection and focus together and true sets both.
  lv.state = selectedAndFocused ? (LVIS_SELECTED | LVIS_FOCUSED) : 0;
  if (!lease.buffer().Write(0, &lv, RemoteBuffer::kTextOffset)) return;
  Send(win::Hwnd(host_.MailList), LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(lease.buffer().address()));
}

std::string RemoteHostView::DateLabelText(int bufferBytes) { return LabelText(host_.DateLabel, bufferBytes); }

std::string RemoteHostView::SubjectLabelText(int bufferBytes) { return LabelText(host_.SubjectLabel, bufferBytes); }

std::string RemoteHostView::LabelText(WindowHandle label, int bufferBytes) {
  if (!IsWindow(win::Hwnd(label))) return "";
  std::string text(static_cast<size_t>(bufferBytes), '\0');
  // No remote buffer is used here: the system carries a window's text across processes for
  // GetWindowTextA. A result of 0 or below gives an empty string.
  text.resize(static_cast<size_t>(std::max(0, GetWindowTextA(win::Hwnd(label), text.data(), bufferBytes))));
  return text;
}

bool RemoteHostView::HostModal() { return IsHostModal(host_); }

void RemoteHostView::WaitForEvents(uint32_t maxMs) {
  // The wait ends when input arrives or after maxMs. The program's own pending messages are then
  // run, so its timers and notifications are not held up while it waits for the host.
  MsgWaitForMultipleObjects(0, nullptr, FALSE, maxMs, QS_ALLINPUT);
  if (processMessages_) processMessages_();
}

}  // namespace retracer
