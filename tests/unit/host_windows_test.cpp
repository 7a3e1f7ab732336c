// Recognising the host's controls among the descendants of its main window.
#include <gtest/gtest.h>

#include "core/host_labels.h"
#include "host/host_windows.h"

namespace retracer {
namespace {

HostWindows Walk(std::initializer_list<HostChild> children, HostWindows start = {}) {
  for (const HostChild& c : children) CollectHostChild(start, c);
  return start;
}

TEST(HostWindows, FirstAndLastFoundMembers) {
  const HostWindows h = Walk({
      {1, "ToolbarWindow32", "", true},
      {2, "SysTreeView32", "", true},
      {3, "SysTreeView32", "", true},
      {4, "SysListView32", "", true},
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

TEST(HostWindows, OneChildMayFillSeveralMembers) {
  const HostWindows h = Walk({{1, "ToolbarWindow32", "", true},
                              {2, "Static", std::string(kJaSubjectLabel) + "x", true}});
  EXPECT_EQ(h.FirstToolbar, 1u);
  EXPECT_EQ(h.LastToolbar, 1u);
  EXPECT_EQ(h.DateLabel, 2u);
  EXPECT_EQ(h.SubjectLabel, 2u);
}

TEST(HostWindows, AnIncompleteWalkKeepsWhatItFoundForTheNext) {
  HostWindows h = Walk({{1, "SysTreeView32", "", true}, {2, "SysListView32", "", true}});
  EXPECT_FALSE(HostWindowsComplete(h));
  h = Walk({{21, "SysTreeView32", "", true},
            {3, "ToolbarWindow32", "", true},
            {4, "Button", "MAILINFO", true},
            {5, "AfxMDIChild", "", true},
            {6, "Static", "Subject:", true}},
           h);
  EXPECT_EQ(h.FolderTree, 1u);  // first found, in the earlier walk
  EXPECT_TRUE(HostWindowsComplete(h));
  h.MailInfoButton = 0;
  EXPECT_FALSE(HostWindowsComplete(h));
}

}  // namespace
}  // namespace retracer
