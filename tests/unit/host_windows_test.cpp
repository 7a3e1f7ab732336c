// Recognising the host's controls among the descendants of its main window.
#include <gtest/gtest.h>

#include "core/host_labels.h"
#include "host/host_windows.h"
#include "host/window_list.h"
#include "tests/support/fake_window_list.h"

namespace retracer {
namespace {

// Each child is collected in order, and then the completion step sees the whole list. Passing an
// earlier result as start lets a later walk keep what was found and fill only what is missing.
HostWindows Walk(std::initializer_list<HostChild> children, HostWindows start = {}) {
  for (const HostChild& c : children) CollectHostChild(start, c);
  CompleteHostWalk(start, children);
  return start;
}

// First matches win for the first toolbar, the tree (2, not 3), the date label and the subject
// label (9, not 10). Last matches win for the last toolbar (13) and the info button (12, not 5).
// The disabled child 6 is skipped, so the MDI window is 11. "Subj" without a colon is not a
// subject label.
TEST(HostWindows, FirstAndLastFoundMembers) {
  const HostWindows h = Walk({
      {1, "ToolbarWindow32", "", true},
      {2, "SysTreeView32", "", true},
      {3, "SysTreeView32", "", true},
      {4, "SysListView32", "", true, 0, 5},
      {5, "Button", "MAILINFO", true},
      {6, "AfxMDIFrame42s", "", false},  // disabled: skipped
      {7, "Static", "Sent Date: x", true},
      {8, "Static", "Subj", true},
      {9, "Static", "Subject: Hello", true},
      {10, "Static", "Subject: Again", true},
      {11, "AfxMDIFrame42s", "", true},
      {12, "Button", "MAILINFO", true},
      {13, "ToolbarWindow32", "", true},
      {14, "AfxMDIFrame42", "", true},
  });
  EXPECT_EQ(h.FirstToolbar, 1u);
  EXPECT_EQ(h.LastToolbar, 13u);
  EXPECT_EQ(h.FolderTree, 2u);
  EXPECT_EQ(h.MailList, 4u);
  EXPECT_EQ(h.MailInfoButton, 12u);
  EXPECT_EQ(h.MdiWindow, 11u);
  EXPECT_EQ(h.DateLabel, 7u);
  EXPECT_EQ(h.SubjectLabel, 9u);
  EXPECT_TRUE(HostWindowsComplete(h));
}

// One child fills two members: the sole toolbar is both first and last. The Static carrying the
// Japanese subject label also becomes the date label, since the date label may be the first Static
// of the subject label's pane.
TEST(HostWindows, OneChildMayFillSeveralMembers) {
  const HostWindows h = Walk({{1, "ToolbarWindow32", "", true},
                              {2, "Static", std::string(kJaSubjectLabel) + "x", true}});
  EXPECT_EQ(h.FirstToolbar, 1u);
  EXPECT_EQ(h.LastToolbar, 1u);
  EXPECT_EQ(h.DateLabel, 2u);
  EXPECT_EQ(h.SubjectLabel, 2u);
}

TEST(HostWindows, AnIncompleteWalkKeepsWhatItFoundForTheNext) {
  // Only the tree and the list are found, so the walk is incomplete.
  HostWindows h = Walk({{1, "SysTreeView32", "", true}, {2, "SysListView32", "", true, 0, 6}});
  EXPECT_FALSE(HostWindowsComplete(h));
  h = Walk({{21, "SysTreeView32", "", true},
            {3, "ToolbarWindow32", "", true},
            {4, "Button", "MAILINFO", true},
            {5, "AfxMDIChild", "", true},
            {6, "Static", "Subject:", true}},
           h);
  // The tree from the first walk is kept, and 21 is ignored.
  EXPECT_EQ(h.FolderTree, 1u);  // first found, in the earlier walk
  EXPECT_TRUE(HostWindowsComplete(h));
  // Clearing the info button makes the result incomplete again, so the button is one of the
  // members that completeness requires.
  h.MailInfoButton = 0;
  EXPECT_FALSE(HostWindowsComplete(h));
}

TEST(HostWindows, TheHostReceivesWhileAWindowOfItsProcessIsTheNotificationSink) {
  constexpr uint32_t kHost = 40, kOther = 41;
  HostWindows host;
  // A main frame and a first toolbar count as attached. The main frame's process decides which
  // windows belong to the host.
  host.MainFrame = 1;
  host.FirstToolbar = 2;
  struct Case {
    const char* what;
    uint32_t process;
    const char* caption;
    bool receiving;
  } cases[] = {
      {"the host's sink", kHost, "Socket Notification Sink", true},
      {"the sink's name inside a longer caption", kHost, "[Socket Notification Sink] 2", true},
      {"a sink of another program", kOther, "Socket Notification Sink", false},
      {"another window of the host", kHost, "Search Result", false},
  };
  // A window belongs to the host only if it runs in the main frame's process. The sink's name may
  // appear anywhere in its caption.
  for (const Case& c : cases) {
    testing::FakeWindowList windows;
    windows.SetProcess(host.MainFrame, kHost);
    windows.Add(10, kOther, "an editor");
    windows.Add(11, c.process, c.caption);
    EXPECT_EQ(IsHostReceiving(host, windows), c.receiving) << c.what;
  }
}

TEST(HostWindows, EachReceivingCheckTakesAFreshSnapshotOnlyWhileAttached) {
  HostWindows host;
  testing::FakeWindowList windows;
  windows.Add(11, 40, "Socket Notification Sink");
  // Before attaching, the answer is false and the window list is not refreshed. Each later call
  // refreshes it, so the sink's removal and the main window's process change are both seen.
  EXPECT_FALSE(IsHostReceiving(host, windows));  // not attached: the host's windows are not known
  EXPECT_EQ(windows.refreshes, 0);
  host.MainFrame = 1;
  host.FirstToolbar = 2;
  windows.SetProcess(1, 40);
  EXPECT_TRUE(IsHostReceiving(host, windows));
  windows.Remove(11);  // the transfer ended
  EXPECT_FALSE(IsHostReceiving(host, windows));
  windows.Add(12, 40, "Socket Notification Sink");
  windows.SetProcess(1, 0);  // the host's main window is gone: no window is the host's
  EXPECT_FALSE(IsHostReceiving(host, windows));
}

// The fifth and sixth fields place each child in its pane. The list and label in pane 100 come
// first, yet the mail list and labels are taken from pane 200.
TEST(HostWindows, PanesBeforeTheMailListAndTheHeaderPaneAreNotTakenForThem) {
  // An attachment pane first in the window order: its label and its two-column list.
  const HostWindows h = Walk({
      {1, "Static", "Attachments", true, 100, 0},
      {2, "SysListView32", "", true, 100, 2},
      {3, "SysTreeView32", "", true, 200, 0},
      {4, "SysListView32", "", true, 200, 5},
      {5, "Static", "Sent Date: ", true, 200, 0},
      {6, "Static", "Subject: ", true, 200, 0},
  });
  EXPECT_EQ(h.MailList, 4u);
  EXPECT_EQ(h.DateLabel, 5u);
  EXPECT_EQ(h.SubjectLabel, 6u);
  // A date label without its text yet: the first "Static" of the subject label's pane.
  const HostWindows blank = Walk({{1, "Static", "Attachments", true, 100, 0},
                                  {5, "Static", "", true, 200, 0},
                                  {6, "Static", "Subject: ", true, 200, 0}});
  EXPECT_EQ(blank.DateLabel, 5u);
}

}  // namespace
}  // namespace retracer
