// The search of the host's mail list on the host's own thread, a slice at a time.
#include "hook/list_search.h"

#include <windows.h>
#include <commctrl.h>

namespace overhear {
namespace {

// The bytes asked for one list text, as Retracer's readers ask (its texts are compared with theirs).
constexpr int kTextBytes = 256;
// Rows read between two looks at the clock.
constexpr int kRowsPerClockLook = 16;

// The search this thread is carrying out: a copy of its request, and how far it got.
struct Job {
  uint32_t id;
  HWND list;
  bool undated;
  int next;
  int keyLength;
  char key[kSearchKeyBytes];
  char subject[kSearchSubjectBytes];
};
Job g_job;

struct Text {
  char bytes[kTextBytes];
  int length;
};

HWND Wnd(uint32_t value) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(value)); }

int64_t Ticks() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

// The counter's ticks per second, within 32 bits (no 64-bit division without the runtime library).
int TicksPerSecond() {
  static int frequency = 0;
  if (frequency == 0) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    frequency = f.QuadPart <= 0 ? 1 : f.QuadPart > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(f.QuadPart);
  }
  return frequency;
}

// Microseconds of `ticks` of the counter, for spans of a slice (seconds at most).
uint32_t Microseconds(int64_t ticks) {
  const int span = ticks > 0x7FFFFFFF ? 0x7FFFFFFF : ticks < 0 ? 0 : static_cast<int>(ticks);
  const int us = MulDiv(span, 1000000, TicksPerSecond());
  return us < 0 ? 0x7FFFFFFF : static_cast<uint32_t>(us);
}

// A zero-terminated copy of at most `capacity` - 1 bytes from the exchange; its length.
int CopyText(char* to, const volatile char* from, int capacity) {
  int n = 0;
  while (n < capacity - 1 && from[n] != '\0') {
    to[n] = from[n];
    ++n;
  }
  to[n] = '\0';
  return n;
}

// A list sub-item text as Retracer's readers take it: at most 255 bytes, a double-byte character that the
// buffer cut in two left out.
void ReadColumn(HWND list, int row, int subItem, Text& out) {
  out.bytes[0] = '\0';
  LVITEMA item;
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.iSubItem = subItem;
  item.state = 0;
  item.stateMask = 0;
  item.pszText = out.bytes;
  item.cchTextMax = kTextBytes;
  item.iImage = 0;
  item.lParam = 0;
  SendMessageA(list, LVM_GETITEMA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  // Read from our own buffer whatever the control did with pszText: the readers read theirs.
  int length = 0;
  while (length < kTextBytes && out.bytes[length] != '\0') ++length;
  int kept = 0;
  while (kept < length) {
    const int width = IsDBCSLeadByte(static_cast<BYTE>(out.bytes[kept])) ? 2 : 1;
    if (kept + width > kTextBytes - 1) break;
    kept += width;
  }
  out.length = kept < length ? kept : length;
  out.bytes[out.length < kTextBytes ? out.length : kTextBytes - 1] = '\0';
}

bool SameBytes(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Whether the row is the mail's (see list_search.h).
bool RowMatches(HWND list, int row) {
  Text text;
  ReadColumn(list, row, g_job.undated ? 1 : 3, text);
  // Most rows end here: the key does not begin with the row's date (or subject).
  if (text.length > g_job.keyLength || !SameBytes(g_job.key, text.bytes, text.length)) return false;
  if (text.length >= g_job.keyLength || g_job.key[text.length] != '@') return false;
  Text size;
  ReadColumn(list, row, 4, size);
  const int rest = g_job.keyLength - text.length - 1;
  if (size.length != rest || !SameBytes(g_job.key + text.length + 1, size.bytes, rest)) return false;
  if (g_job.undated) {
    ReadColumn(list, row, 3, text);
    return text.length == 0;
  }
  ReadColumn(list, row, 1, text);
  int subjectLength = 0;
  while (g_job.subject[subjectLength] != '\0') ++subjectLength;
  return text.length == subjectLength && SameBytes(text.bytes, g_job.subject, subjectLength);
}

// Ends the search with `state`, unless Retracer ended it first; then wakes Retracer.
void Answer(const TOverhearShared& b, TOverhearExchange& x, SearchState state, int row) {
  StoreWord(x.SearchRow, static_cast<uint32_t>(row));
  if (!SwapWord(x.SearchState, ssRunning, state)) return;
  if (b.NotifyWnd && b.HookMsg)
    PostMessageA(Wnd(b.NotifyWnd), b.HookMsg, static_cast<WPARAM>(hnSearchDone), static_cast<LPARAM>(g_job.id));
}

// Takes an asked search: its request copied, its progress reset. False when there is none to take.
bool TakeRequest(TOverhearExchange& x) {
  if (!SwapWord(x.SearchState, ssAsked, ssRunning)) return false;
  g_job.id = LoadWord(x.SearchId);
  g_job.list = Wnd(LoadWord(x.SearchList));
  g_job.undated = (LoadWord(x.SearchFlags) & kSearchUndated) != 0;
  g_job.next = 0;
  g_job.keyLength = CopyText(g_job.key, x.SearchKey, kSearchKeyBytes);
  CopyText(g_job.subject, x.SearchSubject, kSearchSubjectBytes);
  StoreWord(x.SearchSlices, 0);
  StoreWord(x.SearchLongestUs, 0);
  StoreWord(x.SearchRowsRead, 0);
  return true;
}

}  // namespace

void RunSearchSlice(const TOverhearShared& b, TOverhearExchange& x) {
  const uint32_t state = LoadWord(x.SearchState);
  if (state == ssAsked) {
    if (!TakeRequest(x)) return;
  } else if (state != ssRunning || LoadWord(x.SearchId) != g_job.id) {
    return;  // nothing asked, answered already, or a search this thread does not know (taken before a reload)
  }
  // Only a list of this very thread is read: anything else would wait for another thread.
  if (!IsWindow(g_job.list) || GetWindowThreadProcessId(g_job.list, nullptr) != GetCurrentThreadId()) {
    Answer(b, x, ssFailed, -1);
    return;
  }
  const int64_t start = Ticks();
  const int64_t budget = MulDiv(TicksPerSecond(), kSliceMicroseconds, 1000000);
  const int count = static_cast<int>(SendMessageA(g_job.list, LVM_GETITEMCOUNT, 0, 0));
  int row = g_job.next;
  int found = -1;
  bool more = true;
  while (row < count) {
    if (RowMatches(g_job.list, row)) {
      found = row;
      break;
    }
    ++row;
    if ((row - g_job.next) % kRowsPerClockLook == 0 && Ticks() - start >= budget) break;
  }
  if (found >= 0 || row >= count) more = false;
  const uint32_t spent = Microseconds(Ticks() - start);
  StoreWord(x.SearchRowsRead, LoadWord(x.SearchRowsRead) + static_cast<uint32_t>(row - g_job.next + (found >= 0)));
  StoreWord(x.SearchSlices, LoadWord(x.SearchSlices) + 1);
  if (spent > LoadWord(x.SearchLongestUs)) StoreWord(x.SearchLongestUs, spent);
  g_job.next = row;
  if (!more) {
    Answer(b, x, found >= 0 ? ssFound : ssMissing, found);
    return;
  }
  // The rest at the next message; one of our own makes sure there is one soon.
  PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
}

}  // namespace overhear
