// The dispatch of the hook library's reports: each report and what it leads to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dispatch.h"

namespace retracer {
namespace {

// Stands in for the dispatch target. Each action appends its name to calls in the order it is
// made, while the three queries answer from the fields. So a case's expected string is the ordered
// list of actions and never shows the queries.
struct Recorder : DispatchTarget {
  std::vector<std::string> calls;
  int hostState = 1;
  bool backEnabled = true;
  bool attached = true;
  void ObserveSelection() override { calls.push_back("observe"); }
  void ObserveFolder() override { calls.push_back("folder"); }
  void DockToHost() override { calls.push_back("dock"); }
  void KeepAboveHost() override { calls.push_back("above"); }
  void ShowMainWindow(bool show) override { calls.push_back(show ? "show" : "hide"); }
  int GetHostState() override { return hostState; }
  void DetachFromHost() override { calls.push_back("detach"); }
  bool Attached() override { return attached; }
  // Only kcBack can be refused, and only when backEnabled is false; every other command reports
  // itself available. That lets the "Back released while Back is disabled" row test this one
  // check.
  bool CommandAvailable(TKeyCommand c) override { return c != kcBack || backEnabled; }
  void RunCommand(TKeyCommand c) override { calls.push_back("command " + std::to_string(c)); }
};

// Runs one report through HandleHookMessage on a fresh Recorder and joins its actions with ", ".
// No action gives "", and two give a string such as "dock, above".
std::string Calls(int32_t w, uint32_t l, int hostState = 1, bool backEnabled = true, bool attached = true) {
  Recorder r;
  r.hostState = hostState;
  r.backEnabled = backEnabled;
  r.attached = attached;
  HandleHookMessage(r, w, l);
  std::string out;
  for (const std::string& c : r.calls) out += (out.empty() ? "" : ", ") + c;
  return out;
}

// Each row gets its own Recorder, so actions from one row never carry into the next.
TEST(Dispatch, EveryReportLeadsWhereItShould) {
  // The trailing fields default to an attached host with state 1 and Back enabled, so a row lists
  // them only where it differs. The after-detach rows set attached to false and state to -1.
  struct Case {
    const char* what;
    int32_t w;
    uint32_t l;
    std::string expected;
    int hostState = 1;
    bool backEnabled = true;
    bool attached = true;
  } cases[] = {
      {"mouse over the host's frame", 0xA0, 0, ""},
      {"a key's own code", -3, 0x125, ""},
      {"a slot pressed", -3, 0, ""},
      {"a slot released: its command", -3, 0x800000, "command 0"},
      {"Back released while Back is disabled", -3, 0x800000, "", 1, false},
      {"Help released", -3, 0x800006, "command 6"},
      {"a slot without a command", -3, 0x800009, ""},
      {"a slot number beyond the slots", -3, 0x8000FF, ""},
      {"tree: a click", -1, 0x201, "folder"},
      {"tree: mouse moves and key presses are ignored", -1, 0x200, ""},
      {"tree: key press", -1, 0x100, ""},
      {"list: paint", -2, 0x0F, "observe"},
      {"list: non-client mouse move", -2, 0xA0, ""},
      {"a command posted to the host", 0x111, 0x8074, "observe, dock"},
      {"command 0x100: docks without feeding the history", 0x111, 0x100, "dock"},
      {"host minimised", -4, 0, "hide"},
      {"host restored", -4, 1, "dock"},
      {"host's tree destroyed: detach at once", -4, 2, "detach"},
      {"host moving", -4, 3, "dock"},
      {"host activated", -4, 4, ""},
      {"a search answered: only wakes the search", -5, 12, ""},
      {"mouse over the host", 0x200, 0, "dock"},
      {"host painted", 0x0F, 0, "dock, above, show"},
      {"host painted while minimised", 0x0F, 0, "dock, above, hide", 0},
      {"button released on the host", 0x202, 0, "dock, above, show"},
      {"system close", 0x112, 0xF060, "detach, dock"},
      {"another system command", 0x112, 0xF020, "dock"},
      {"session ending", 0x11, 0, "detach, dock"},
      {"session ended", 0x16, 1, "detach, dock"},
      {"the host's idle message", 0x36A, 0, "above, dock"},
      {"anything else", 0x113, 1, "dock"},
      // Reports queued before a detach and handled after it: no window shows without a host, nothing runs.
      {"after the detach: the host painted", 0x0F, 0, "", -1, true, false},
      {"after the detach: the host restored", -4, 1, "", -1, true, false},
      {"after the detach: a key released", -3, 0x800006, "", -1, true, false},
      {"after the detach: a list message", -2, 0x0F, "", -1, true, false},
  };
  // The row's description is streamed into the failure message, naming the report that went
  // astray.
  for (const Case& c : cases)
    EXPECT_EQ(Calls(c.w, c.l, c.hostState, c.backEnabled, c.attached), c.expected) << c.what;
}

}  // namespace
}  // namespace retracer
