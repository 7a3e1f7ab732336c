// The tests' side of the stand-in host.
#include "tests/e2e/hostsim_client.h"

#include <cstdlib>
#include <sstream>

#include "hostsim/channel.h"

namespace e2e {

namespace {

// The reply of the request in progress, delivered to this process's reply window while the request's
// SendMessage waits.
std::string* g_reply = nullptr;

LRESULT CALLBACK ReplyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (data && data->dwData == hostsim::kChannelTag && g_reply) {
      // The bytes must be copied here because the COPYDATASTRUCT's data is only valid while this
      // WM_COPYDATA call lasts; cbData gives the length, so the reply needs no terminator and may
      // hold null bytes.
      g_reply->assign(static_cast<const char*>(data->lpData), data->cbData);
      return 1;
    }
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND ReplyWindow() {
  // Made on the first call and kept for the life of the process as a function-local static, so
  // every request names the same window as its reply target.
  static HWND window = CreateMessageWindow("HostSimChannelReply", ReplyProc);
  return window;
}

// Splits at '\n' only, so a '\r' stays at the end of its line; getline drops the empty piece after
// a final newline, so "a\nb\n" gives two lines and "" gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// Every separator starts a new field, so empty fields are kept: "a\t\tb" gives {"a", "", "b"}, and
// an empty line gives one empty field rather than none.
std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t p = line.find(sep, start);
    out.push_back(line.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return out;
}

// Reads "left top right bottom" and gives the integer midpoint: "10 20 110 60" gives (60, 40).
// When fewer than four numbers parse it returns false and leaves p untouched.
bool CentreOf(const std::string& rect, POINT* p) {
  std::istringstream in(rect);
  long l, t, r, b;
  if (!(in >> l >> t >> r >> b)) return false;
  p->x = (l + r) / 2;
  p->y = (t + b) / 2;
  return true;
}

}  // namespace

HWND HostSimChannel::Find(DWORD processId) {
  // A message-only window; Wine sometimes makes it a hidden top-level one instead (when the desktop's
  // message window is not there yet), so both places are searched.
  for (HWND parent : {HWND_MESSAGE, HWND{nullptr}})
    for (HWND h = FindWindowExA(parent, nullptr, hostsim::kChannelClass, nullptr); h;
         h = FindWindowExA(parent, h, hostsim::kChannelClass, nullptr))
      if (ProcessOf(h) == processId) return h;
  return nullptr;
}

HostSimChannel::HostSimChannel(DWORD processId) : window_(Find(processId)) {}

std::optional<std::string> HostSimChannel::Request(const std::string& request, std::string* error) const {
  if (!window_) {
    if (error) *error = "no channel";
    return std::nullopt;
  }
  std::string reply;
  // ReplyProc writes through g_reply while the send below is in progress, so it must point at this
  // local before sending and be cleared after; once cleared, a late reply is dropped rather than
  // written into a dead string.
  g_reply = &reply;
  COPYDATASTRUCT data{hostsim::kChannelTag, static_cast<DWORD>(request.size()), const_cast<char*>(request.data())};
  DWORD_PTR result = 0;
  const LRESULT sent = SendMessageTimeoutA(window_, WM_COPYDATA, reinterpret_cast<WPARAM>(ReplyWindow()),
                                           reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 20000, &result);
  g_reply = nullptr;
  // Zero from SendMessageTimeoutA means the send failed or timed out; any reply captured in the
  // meantime is discarded.
  if (!sent) {
    if (error) *error = "the stand-in did not answer: " + request;
    return std::nullopt;
  }
  if (result != 1) {
    if (error) *error = reply.empty() ? "refused: " + request : reply;
    return std::nullopt;
  }
  return reply;
}

// Copies the sample to a fresh home folder, starts HOSTSIM.EXE on it and waits for its channel.
// Each failure sets problem_ and returns with channel_ null, so ready() is false; nothing is
// thrown.
HostSim::HostSim(const HostSimOptions& options) {
  home_ = folder_.path() + "home\\";
  if (!CopyTree(SourceDir() + "data\\" + options.sample, home_)) {
    problem_ = "cannot copy the sample " + options.sample;
    return;
  }
  // home_ ends in a backslash, which is cut off before quoting: under the usual C runtime argument
  // rules a backslash right before the closing quote would turn that quote into a literal one.
  std::string args = "/data \"" + home_.substr(0, home_.size() - 1) + "\"";
  if (!options.arguments.empty()) args += " " + options.arguments;
  process_ = Process(BinDir() + "HOSTSIM.EXE", args);
  if (!process_.started()) {
    problem_ = "HOSTSIM.EXE did not start";
    return;
  }
  const DWORD pid = process_.id();
  // A start that fails shows its reason in a message box; no need to wait for the channel then.
  HWND box = nullptr;
  // Besides answering, failed() records the box it found, so the diagnosis after the wait can show
  // the box's text without searching again.
  const auto failed = [&] {
    box = FindTopWindow("#32770", "HostSim", pid);
    return !process_.Running() || (box && IsWindowVisible(box));
  };
  // The wait's result is not used; Find is asked again below, so a channel that appears just as
  // the wait ends is still taken.
  WaitUntil([&] { return HostSimChannel::Find(pid) != nullptr || failed(); }, 30000);
  if (HostSimChannel::Find(pid)) {
    channel_ = std::make_unique<HostSimChannel>(pid);
    return;
  }
  DWORD code = 0;
  // Diagnoses in order: an ended process's exit code, then a visible message box's text, then a
  // list of the process's top-level windows with class, text and visibility to show how far the
  // start got.
  if (!process_.Running() && process_.WaitExit(0, &code)) {
    problem_ = "HOSTSIM.EXE ended with code " + std::to_string(code);
  } else if (box) {
    problem_ = "HOSTSIM.EXE says: " + MessageBoxText(box);
  } else {
    problem_ = "no control channel after 30 s; its windows:";
    for (HWND h : TopWindowsOf(pid))
      problem_ += " [" + ClassName(h) + " '" + WindowText(h) + "'" + (IsWindowVisible(h) ? " visible]" : "]");
  }
}

// A missing channel counts as a failed request. Failure gives "", so only ok tells a failed
// request from an empty reply.
std::string HostSim::Request(const std::string& request, bool* ok) const {
  std::optional<std::string> reply = channel_ ? channel_->Request(request) : std::nullopt;
  if (ok) *ok = reply.has_value();
  return reply.value_or("");
}

// Each line is split at its first '=', so a value may itself contain '='; lines without one are
// skipped and a repeated key keeps its last value. Every call is a new "state" request, and a
// failed one gives an empty map.
std::map<std::string, std::string> HostSim::State() const {
  std::map<std::string, std::string> out;
  for (const std::string& line : Lines(Request("state"))) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return out;
}

// A missing key, an empty value and a failed request all give "".
std::string HostSim::StateOf(const std::string& key) const {
  const auto state = State();
  const auto it = state.find(key);
  return it == state.end() ? std::string() : it->second;
}

// Each poll issues a full "state" request through StateOf.
bool HostSim::WaitForState(const std::string& key, const std::string& value, DWORD timeoutMs) const {
  return WaitUntil([&] { return StateOf(key) == value; }, timeoutMs);
}

// Lines are tab-separated as index, item data, subject, date, size, from, flags; lines with fewer
// than seven fields are skipped and fields past the seventh are ignored. atoi and atol give 0 for
// text that is not a number.
std::vector<HostSim::Row> HostSim::Rows() const {
  std::vector<Row> rows;
  for (const std::string& line : Lines(Request("rows"))) {
    const auto f = Split(line, '\t');
    if (f.size() < 7) continue;
    Row r;
    r.index = std::atoi(f[0].c_str());
    r.itemData = static_cast<LPARAM>(std::atol(f[1].c_str()));
    r.subject = f[2];
    r.date = f[3];
    r.size = f[4];
    r.from = f[5];
    r.flags = f[6];
    rows.push_back(r);
  }
  return rows;
}

std::vector<std::string> HostSim::TreePaths() const {
  std::vector<std::string> out;
  // The path is the text before the line's first tab; a line without a tab is kept whole, because
  // find gives npos and substr then takes everything.
  for (const std::string& line : Lines(Request("tree"))) out.push_back(line.substr(0, line.find('\t')));
  return out;
}

std::map<std::string, HWND> HostSim::Windows() const {
  std::map<std::string, HWND> out;
  for (const std::string& line : Lines(Request("windows"))) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Handles arrive as decimal numbers and are converted through uintptr_t; text that does not
    // parse gives a null handle.
    out[line.substr(0, eq)] = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(line.c_str() + eq + 1, nullptr, 10)));
  }
  return out;
}

// One "windows" request per call; an unknown role or a failed request gives null.
HWND HostSim::Window(const std::string& role) const {
  const auto windows = Windows();
  const auto it = windows.find(role);
  return it == windows.end() ? nullptr : it->second;
}

// Lines are "id<TAB>count"; the first line with a matching id decides, and an absent id or a
// failed request gives 0.
long HostSim::CommandCount(int id) const {
  for (const std::string& line : Lines(Request("commands"))) {
    const auto f = Split(line, '\t');
    if (f.size() == 2 && std::atoi(f[0].c_str()) == id) return std::atol(f[1].c_str());
  }
  return 0;
}

std::vector<HostSim::Command> HostSim::CommandLog() const {
  std::vector<Command> out;
  for (const std::string& line : Lines(Request("commandlog"))) {
    const auto f = Split(line, '\t');
    // Only lines of exactly three fields count; ctrl is true only for the text "1".
    if (f.size() == 3) out.push_back({std::atoi(f[0].c_str()), f[1], f[2] == "1"});
  }
  return out;
}

std::vector<HostSim::Key> HostSim::Keys() const {
  std::vector<Key> out;
  for (const std::string& line : Lines(Request("keys"))) {
    const auto f = Split(line, '\t');
    // Lines are kind, virtual-key code, target; only lines of exactly three fields count.
    if (f.size() == 3) out.push_back({f[0], std::atoi(f[1].c_str()), f[2]});
  }
  return out;
}

bool HostSim::TreeItemPoint(const std::string& path, POINT* p) const {
  bool ok = false;
  const std::string rect = Request("treerect " + path, &ok);
  // p is written only when the request succeeded and its reply holds four numbers.
  return ok && CentreOf(rect, p);
}

bool HostSim::RowPoint(int row, POINT* p) const {
  bool ok = false;
  const std::string rect = Request("rowrect " + std::to_string(row), &ok);
  return ok && CentreOf(rect, p);
}

bool HostSim::ClickTreeItem(const std::string& path) const {
  // The main window goes to the front first so the real click lands on the host rather than on a
  // window covering it; BringToFront's result is not checked.
  BringToFront(Window("main"));
  POINT p;
  if (!TreeItemPoint(path, &p)) return false;
  ClickAt(p.x, p.y);
  return true;
}

bool HostSim::ClickColumnHeader(int column) const {
  BringToFront(Window("main"));
  bool ok = false;
  // Same pattern as the tree and row clicks, with the rectangle asked for inline.
  const std::string rect = Request("headerrect " + std::to_string(column), &ok);
  POINT p;
  if (!ok || !CentreOf(rect, &p)) return false;
  ClickAt(p.x, p.y);
  return true;
}

bool HostSim::ClickRow(int row) const {
  BringToFront(Window("main"));
  POINT p;
  if (!RowPoint(row, &p)) return false;
  ClickAt(p.x, p.y);
  return true;
}

}  // namespace e2e
