// Bookmarks end to end: a mail of the stand-in host added from the BookMark menu through the editor, found
// again from the menu after the host re-sorted or moved it, offered as a subject when it is gone, settings of
// an older version, and the editor driven with the keyboard and the real mouse.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

#include "tests/e2e/browsing.h"

namespace e2e {
namespace {

// A UTF-8 literal as CP932 bytes.
std::string Ja(const char* utf8) {
  wchar_t wide[256];
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 256);
  char out[512];
  WideCharToMultiByte(932, 0, wide, n, out, sizeof out, nullptr, nullptr);
  return out;
}

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t p; (p = text.find(separator, start)) != std::string::npos; start = p + separator.size())
    out.push_back(text.substr(start, p - start));
  out.push_back(text.substr(start));
  return out;
}

// A value of the settings file, read by the system.
std::string IniValue(const std::string& ini, const std::string& section, const std::string& key) {
  char value[1024] = {};
  GetPrivateProfileStringA(section.c_str(), key.c_str(), "<none>", value, sizeof value, ini.c_str());
  return value;
}

std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return "<no clipboard>";
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(data))) text = p;
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

void MouseTo(int x, int y, DWORD flags = 0) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
  SendInput(1, &in, sizeof in);
  Sleep(30);
}

// A press, a move in steps and a release of the left button: a drag as a hand makes it.
void Drag(POINT from, POINT to) {
  MouseTo(from.x, from.y);
  MouseTo(from.x, from.y, MOUSEEVENTF_LEFTDOWN);
  for (int i = 1; i <= 10; ++i) MouseTo(from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10);
  Sleep(100);
  MouseTo(to.x, to.y, MOUSEEVENTF_LEFTUP);
}

std::vector<HWND> VisibleMenus(DWORD processId) {
  std::vector<HWND> menus;
  for (HWND w : TopWindowsOf(processId))
    if (ClassName(w) == "#32768" && IsWindowVisible(w)) menus.push_back(w);
  return menus;
}

// The centre of entry `index` of a menu window whose entries `layout` describes ("i" item, "-" separator).
POINT MenuEntry(HWND menu, const std::string& layout, int index) {
  RECT r;
  GetWindowRect(menu, &r);
  const int items = static_cast<int>(std::count(layout.begin(), layout.end(), 'i'));
  const int separators = static_cast<int>(layout.size()) - items;
  const int margin = 3;
  const int itemHeight = (2 * (r.bottom - r.top - 2 * margin)) / (2 * items + separators);
  int y = r.top + margin;
  for (int i = 0; i < index; ++i) y += layout[static_cast<size_t>(i)] == 'i' ? itemHeight : itemHeight / 2;
  return {(r.left + r.right) / 2, y + itemHeight / 2};
}

// The host as hard to drive as a real one (as for the history): its list filled a moment after the selection
// change, item data that are the row numbers of each fill and sort, unread counts in the folder labels, a
// tree that refuses selections for a moment after each change, and an attachment strip first in the window
// order.
class Bookmarks : public Browsing {
 protected:
  void SetUp() override {}
  void PrepareHost() override {
    for (const char* request : {"fill posted", "itemdata rows", "tree counts on", "tree busy 150", "extra on"}) {
      bool ok = false;
      host().Request(request, &ok);
      ASSERT_TRUE(ok) << request;
    }
  }
  // Written by this version: the stored dates are seconds already.
  std::string MoreSettings() override { return "Version=3000\r\n" + settings_; }
  void StartWith(const std::string& settings) {
    settings_ = settings;
    Start();
    if (HasFatalFailure()) return;
    mark_ = ChildrenOfClass(form_, "RetracerFlatButton")[2];
  }

  // Opens the BookMark menu (any button opens it) and clicks entry `index`; with `subLayout` the entry is a
  // folder whose submenu opens and whose entry `subIndex` is clicked.
  void ChooseFromBookmarkMenu(const std::string& layout, int index, const std::string& subLayout = "",
                              int subIndex = -1, const std::string& screenshot = "") {
    std::vector<HWND> menus;
    for (int attempt = 0; attempt < 3 && menus.empty(); ++attempt) {
      ClickWindowCentre(mark_, true);
      WaitUntil([&] { return !(menus = VisibleMenus(retracer_.id())).empty(); }, 2500);
    }
    ASSERT_EQ(menus.size(), 1u) << "the BookMark menu did not open";
    const HWND menu = menus[0];
    const POINT p = MenuEntry(menu, layout, index);
    if (subLayout.empty()) {
      for (int attempt = 0; attempt < 3; ++attempt) {
        ClickAt(p.x, p.y);
        if (WaitUntil([&] { return VisibleMenus(retracer_.id()).empty(); }, 3000)) return;
      }
      FAIL() << "the menu did not take the click";
    }
    MouseTo(p.x, p.y);
    ClickAt(p.x, p.y);
    HWND sub = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
      for (HWND m : VisibleMenus(retracer_.id()))
        if (m != menu) sub = m;
      return sub != nullptr;
    })) << "the folder's submenu did not open";
    if (!screenshot.empty()) Screenshot(screenshot);
    const POINT q = MenuEntry(sub, subLayout, subIndex);
    MouseTo(q.x, p.y);  // along the folder's row into the submenu, then down to the entry
    MouseTo(q.x, q.y);
    ClickAt(q.x, q.y);
    ASSERT_TRUE(WaitUntil([&] { return VisibleMenus(retracer_.id()).empty(); }));
  }

  // The editor, waited for by its caption.
  HWND WaitForEditor(const std::string& caption) {
    HWND editor = nullptr;
    WaitUntil([&] { return (editor = FindTopWindow("#32770", caption.c_str(), retracer_.id())) && IsWindowVisible(editor); });
    return editor;
  }

  // The screen point of the label of the n-th node shown in the editor's tree (from the top) at `level`.
  POINT TreeNode(HWND editor, int row, int level) {
    const HWND tree = ChildrenOfClass(editor, "SysTreeView32").at(0);
    const int height = static_cast<int>(SendMessageA(tree, TVM_GETITEMHEIGHT, 0, 0));
    const int indent = static_cast<int>(SendMessageA(tree, TVM_GETINDENT, 0, 0));
    POINT p{indent * level + 16 + 14, row * height + height / 2};
    ClientToScreen(tree, &p);
    return p;
  }

  // A message box of Retracer's: a dialog that is none of the editor's own windows.
  HWND WaitForBox() {
    HWND box = nullptr;
    WaitUntil([&] {
      for (HWND w : TopWindowsOf(retracer_.id())) {
        const std::string caption = WindowText(w);
        if (ClassName(w) == "#32770" && IsWindowVisible(w) && caption != "Edit Bookmark" &&
            caption != "Select the folder" && caption != "New folder - Retracer")
          box = w;
      }
      return box != nullptr;
    });
    return box;
  }
  // Presses a button of a box or dialog with the mouse until it closes (Wine now and then loses a click).
  ::testing::AssertionResult Press(HWND dialog, int id) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!ClickDialogButton(dialog, id)) return ::testing::AssertionFailure() << "no button " << id;
      if (WaitUntil([&] { return !IsWindow(dialog); }, 3000)) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the window stayed open";
  }

  // The host closes: Retracer detaches and saves its settings.
  void CloseHostAndWaitForSave() {
    const std::string before = ReadFileBytes(inst_.ini());
    ASSERT_EQ(host().Request("window close"), "");
    ASSERT_TRUE(WaitHidden(form_, 10000));
    WaitUntil([&] { return ReadFileBytes(inst_.ini()) != before; }, 5000);
  }

  // Screenshots go to RETRACER_E2E_SHOTS when it names a folder.
  void Screenshot(const std::string& name) {
    const char* dir = std::getenv("RETRACER_E2E_SHOTS");
    if (!dir) return;
    Sleep(700);  // the windows that just opened have painted
    SaveScreenshot(std::string(dir) + "\\" + name + ".bmp");
  }

  // The stored seconds and size of the index entry of the row shown with this size ("seconds@size").
  std::string StoredDate(const std::string& index, const std::string& size) {
    std::string found;
    for (const std::string& line : Split(ReadFileBytes(host().File(index)), "\r\n")) {
      const auto f = Split(line, "\x02");
      if (f.size() < 12 || f[9] != size) continue;
      EXPECT_TRUE(found.empty()) << "two entries of size " << size;
      found = f[4] + "@" + f[9];
    }
    return found;
  }

  // A row whose size no other row of the folder has.
  int UniqueRow(int from = 0) {
    const auto rows = host().Rows();
    for (size_t i = static_cast<size_t>(from); i < rows.size(); ++i) {
      const auto n = std::count_if(rows.begin(), rows.end(), [&](const HostSim::Row& r) { return r.size == rows[i].size; });
      if (n == 1 && !rows[i].date.empty() && !rows[i].subject.empty()) return static_cast<int>(i);
    }
    return -1;
  }

  std::string settings_;
  HWND mark_ = nullptr;
};

const char kInBox[] = "\\Main\\InBox";

TEST_F(Bookmarks, AMailAddedFromTheMenuIsFiledWithItsIndexEntryAndShownInItsFolder) {
  // A bookmark folder named after the mail's account, with one bookmark in it.
  StartWith("[0]\r\nFolder=\\\\Main\r\nLevel=1\r\n[1]\r\nFolder=\\Main\\InBox\r\nSubject=Earlier\r\nDate=1@1\r\nLevel=2\r\n");
  View(kInBox, 0);
  const int row = UniqueRow(2);
  ASSERT_GE(row, 0);
  View(kInBox, row);
  const HostSim::Row mail = host().Rows()[static_cast<size_t>(row)];

  ChooseFromBookmarkMenu("ii-i", 0);
  const HWND editor = WaitForEditor("Select the folder");
  ASSERT_NE(editor, nullptr);
  Screenshot("editor-choose-en");
  // The preselected folder is the one chosen.
  ASSERT_TRUE(Press(editor, IDOK));
  Settle();
  // The bookmark is filed without a word; a box here says why it was not.
  const HWND box = WaitForMessageBox(retracer_.id(), 500);
  ASSERT_EQ(box, nullptr) << MessageBoxText(box) << "; trace: " << Trace();

  ChooseFromBookmarkMenu("ii-i", 3, "ii", 1, "menu-en");
  Settle();
  EXPECT_EQ(host().StateOf("subject_label"), "Subject: " + mail.subject);

  CloseHostAndWaitForSave();
  const std::string ini = inst_.ini();
  EXPECT_EQ(IniValue(ini, "2", "Folder"), kInBox) << "trace: " << Trace();
  EXPECT_EQ(IniValue(ini, "2", "Subject"), mail.subject);
  EXPECT_EQ(IniValue(ini, "2", "Date"), StoredDate("User0\\InBox.idx", mail.size));
  EXPECT_EQ(IniValue(ini, "2", "From"), mail.from);
  EXPECT_EQ(IniValue(ini, "2", "Level"), "2");
  EXPECT_EQ(IniValue(ini, "1", "Subject"), "Earlier");
}

// A bookmark of a mail of InBox, made from the host's own index.
class BookmarkOfAMail : public Bookmarks {
 protected:
  std::string MoreSettings() override {
    host().Request("select " + std::string(kInBox));
    host().WaitForState("list_folder", kInBox);
    row_ = UniqueRow(3);
    if (row_ < 0) return "";
    mail_ = host().Rows()[static_cast<size_t>(row_)];
    return "Version=3000\r\n[0]\r\nFolder=" + std::string(kInBox) + "\r\nSubject=" + mail_.subject +
           "\r\nDate=" + StoredDate("User0\\InBox.idx", mail_.size) + "\r\nFrom=" + mail_.from + "\r\nLevel=1\r\n" +
           extra_;
  }
  int RowOfMail() {
    for (const auto& r : host().Rows())
      if (r.subject == mail_.subject && r.size == mail_.size) return r.index;
    return -1;
  }
  int row_ = -1;
  HostSim::Row mail_;
  std::string extra_;
};

TEST_F(BookmarkOfAMail, AJumpFindsItsMailAfterASortFollowsItToTheTrashAndOffersItsSubjectOnceItIsGone) {
  StartWith("");
  ASSERT_GE(row_, 0);
  View("\\Main\\Projects", 0);
  ASSERT_EQ(host().Request("select " + std::string(kInBox)), "");
  ASSERT_EQ(host().Request("sort 1 desc"), "");
  Settle();

  ChooseFromBookmarkMenu("ii-i", 3);
  ASSERT_TRUE(WaitUntil([&] { return host().StateOf("subject_label") == "Subject: " + mail_.subject; }))
      << Shown() << "; trace: " << Trace() << "; settings: " << settings_;
  EXPECT_EQ(host().StateOf("folder"), kInBox);
  EXPECT_EQ(host().StateOf("focused"), std::to_string(RowOfMail()));

  // The user deletes the mail: the host moves it to its account's Trash, where the bookmark finds it.
  ASSERT_EQ(host().Request("delete " + std::to_string(RowOfMail())), "");
  Settle();
  ChooseFromBookmarkMenu("ii-i", 3);
  EXPECT_TRUE(WaitUntil([&] { return host().StateOf("folder") == "\\Main\\Trash"; })) << Shown() << "; " << Trace();
  EXPECT_TRUE(WaitUntil([&] { return host().StateOf("subject_label") == "Subject: " + mail_.subject; })) << Shown();

  // Deleted from the Trash too: the question, and Yes puts the subject on the clipboard.
  Settle();
  ASSERT_EQ(host().Request("delete " + std::to_string(RowOfMail())), "");
  Settle();
  ChooseFromBookmarkMenu("ii-i", 3);
  const HWND box = WaitForBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), "Cannot find bookmarked mail.\nDo you wish to copy subject to clipboard?");
  ASSERT_TRUE(Press(box, IDYES));
  EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == mail_.subject; })) << ClipboardText();
  Settle();
  ClickWindowCentre(mark_, true);
  WaitUntil([&] { return !VisibleMenus(retracer_.id()).empty(); });
  Screenshot("menu-unresolved-en");
  ClickWindowCentre(host().Window("tree"));  // closes the menu
  WaitUntil([&] { return VisibleMenus(retracer_.id()).empty(); });

  CloseHostAndWaitForSave();
  EXPECT_EQ(IniValue(inst_.ini(), "0", "Folder"), "\\Main\\Trash");
  EXPECT_EQ(IniValue(inst_.ini(), "0", "Date"), "");
  EXPECT_EQ(IniValue(inst_.ini(), "0", "Subject"), mail_.subject);
}

// Settings written by a version without a version text: list dates with "," before the size.
class OldBookmark : public BookmarkOfAMail {
 protected:
  std::string MoreSettings() override {
    BookmarkOfAMail::MoreSettings();
    if (row_ < 0) return "";
    return "[0]\r\nFolder=" + std::string(kInBox) + "\r\nSubject=" + mail_.subject + "\r\nDate=" + mail_.date + "," +
           mail_.size + "\r\nFrom=" + mail_.from + "\r\nLevel=0\r\n";
  }
};

TEST_F(OldBookmark, StillJumpsToItsMail) {
  StartWith("");
  ASSERT_GE(row_, 0);
  View("\\Main\\Projects", 0);
  ChooseFromBookmarkMenu("ii-i", 3);
  EXPECT_TRUE(WaitUntil([&] { return host().StateOf("subject_label") == "Subject: " + mail_.subject; }))
      << Shown() << "; trace: " << Trace();
  EXPECT_EQ(host().StateOf("folder"), kInBox);
}

// The editor's store: a folder with two mails, a mail, an empty folder.
const char kStore[] =
    "[0]\r\nFolder=\\\\Work\r\nLevel=1\r\n"
    "[1]\r\nFolder=\\Main\\InBox\r\nSubject=Alpha\r\nDate=1@1\r\nFrom=a\r\nLevel=2\r\n"
    "[2]\r\nFolder=\\Main\\InBox\r\nSubject=Beta\r\nDate=2@2\r\nFrom=b\r\nLevel=2\r\n"
    "[3]\r\nFolder=\\Main\\InBox\r\nSubject=Gamma\r\nDate=3@3\r\nFrom=c\r\nLevel=1\r\n"
    "[4]\r\nFolder=\\\\Other\r\nLevel=1\r\n";

// The store as the settings file holds it after a save: "folder-or-subject:level" of slots 0 to 5.
std::string StoredTree(const std::string& ini) {
  std::string out;
  for (int s = 0; s < 6; ++s) {
    const std::string section = std::to_string(s);
    const std::string folder = IniValue(ini, section, "Folder");
    if (folder == "<none>") break;
    if (!out.empty()) out += " ";
    out += (folder.rfind("\\\\", 0) == 0 ? folder.substr(2) : IniValue(ini, section, "Subject")) + ":" +
           IniValue(ini, section, "Level");
  }
  return out;
}

TEST_F(Bookmarks, TheEditorRearrangesByKeysAndTheMouseAndOkStoresTheTreeInItsOrder) {
  StartWith(kStore);
  View(kInBox, 0);
  ChooseFromBookmarkMenu("ii-iii", 1);
  const HWND editor = WaitForEditor("Edit Bookmark");
  ASSERT_NE(editor, nullptr);
  Screenshot("editor-edit-en");
  const HWND tree = ChildrenOfClass(editor, "SysTreeView32").at(0);
  // The toolbar covers none of the tree.
  const auto toolbars = ChildrenOfClass(editor, "ToolbarWindow32");
  ASSERT_EQ(toolbars.size(), 1u);
  EXPECT_GE(WindowRect(tree).top, WindowRect(toolbars[0]).bottom);
  ASSERT_TRUE(BringToFront(editor));
  ASSERT_TRUE(WaitUntil([&] { return GetFocus() == tree || GetForegroundWindow() == editor; }));
  // Rows: Bookmark, Work, Alpha, Beta, Gamma, Other. Gamma moves up before Work.
  ClickAt(TreeNode(editor, 4, 1).x, TreeNode(editor, 4, 1).y);
  PressKeys({VK_MENU, VK_UP});
  // Rows: Bookmark, Gamma, Work, Alpha, Beta, Other. Beta dragged onto the folder Other becomes its first.
  Drag(TreeNode(editor, 4, 2), TreeNode(editor, 5, 1));
  // Rows: Bookmark, Gamma, Work, Alpha, Other, Beta. Gamma dragged onto Beta goes just above it.
  Drag(TreeNode(editor, 1, 1), TreeNode(editor, 5, 2));
  // Rows: Bookmark, Work, Alpha, Other, Gamma, Beta. A new folder in Other, from the tree's menu.
  const POINT other = TreeNode(editor, 3, 1);
  ClickAt(other.x, other.y, true);
  HWND popup = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    const auto menus = VisibleMenus(retracer_.id());
    popup = menus.empty() ? nullptr : menus[0];
    return popup != nullptr;
  }));
  const POINT newFolder = MenuEntry(popup, "iii-i-ii", 1);
  ClickAt(newFolder.x, newFolder.y);
  HWND input = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (input = FindTopWindow("#32770", "New folder - Retracer", retracer_.id())) != nullptr; }));
  ASSERT_TRUE(BringToFront(input));
  for (WORD key : {'N', 'E', 'W'}) PressKeys({key});
  PressKeys({VK_RETURN});
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(input); }));
  // Rows: Bookmark, Work, Alpha, Other, Gamma, Beta, new. Work renamed with F2.
  ClickAt(TreeNode(editor, 1, 1).x, TreeNode(editor, 1, 1).y);
  PressKeys({VK_F2});
  ASSERT_TRUE(WaitUntil([&] { return !ChildrenOfClass(tree, "Edit").empty(); }));
  for (WORD key : {'J', 'O', 'B'}) PressKeys({key});
  PressKeys({VK_RETURN});
  ASSERT_TRUE(WaitUntil([&] { return ChildrenOfClass(tree, "Edit").empty(); }));
  ASSERT_TRUE(IsWindow(editor));  // Enter ended the edit, not the editor
  // The folder goes with its bookmark after the question.
  PressKeys({VK_DELETE});
  const HWND box = WaitForBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), "Are you sure to delete this folder\nincluding subfolders and items?");
  ASSERT_TRUE(Press(box, IDYES));
  // Rows: Bookmark, Other, Gamma, Beta, new. Gamma leaves its folder, comes back as its first child and
  // goes one down.
  ClickAt(TreeNode(editor, 2, 2).x, TreeNode(editor, 2, 2).y);
  PressKeys({VK_MENU, VK_LEFT});
  PressKeys({VK_MENU, VK_RIGHT});
  PressKeys({VK_MENU, VK_DOWN});
  Screenshot("editor-edited-en");
  ASSERT_TRUE(Press(editor, IDOK));
  Settle();

  CloseHostAndWaitForSave();
  EXPECT_EQ(StoredTree(inst_.ini()), "Other:1 Beta:2 Gamma:2 new:2");
}

TEST_F(Bookmarks, CancelLeavesTheStoreAsItWas) {
  StartWith(kStore);
  View(kInBox, 0);
  ChooseFromBookmarkMenu("ii-iii", 1);
  const HWND editor = WaitForEditor("Edit Bookmark");
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(BringToFront(editor));
  ClickAt(TreeNode(editor, 4, 1).x, TreeNode(editor, 4, 1).y);
  PressKeys({VK_MENU, VK_UP});
  PressKeys({VK_ESCAPE});
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(editor); }));
  Settle();
  CloseHostAndWaitForSave();
  EXPECT_EQ(StoredTree(inst_.ini()), "Work:1 Alpha:2 Beta:2 Gamma:1 Other:1");
}

TEST_F(Bookmarks, AFullStoreHasNoRoomForABookmarkOrAFolder) {
  std::string store = "[0]\r\nFolder=\\\\Full\r\nLevel=1\r\n";
  for (int s = 1; s <= 256; ++s)
    store += "[" + std::to_string(s) + "]\r\nFolder=\\Main\\InBox\r\nSubject=m" + std::to_string(s) +
             "\r\nDate=1@1\r\nLevel=2\r\n";
  StartWith(store);
  View(kInBox, 0);
  ChooseFromBookmarkMenu("ii-i", 0);
  HWND box = WaitForBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), "Cannot add more bookmarks.");
  EXPECT_EQ(FindTopWindow("#32770", "Select the folder", retracer_.id()), nullptr);
  ASSERT_TRUE(Press(box, IDOK));

  ChooseFromBookmarkMenu("ii-i", 1);
  const HWND editor = WaitForEditor("Edit Bookmark");
  ASSERT_NE(editor, nullptr);
  const POINT root = TreeNode(editor, 0, 0);
  ClickAt(root.x, root.y, true);
  HWND popup = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    const auto menus = VisibleMenus(retracer_.id());
    popup = menus.empty() ? nullptr : menus[0];
    return popup != nullptr;
  }));
  const POINT newFolder = MenuEntry(popup, "iii-i-ii", 1);
  ClickAt(newFolder.x, newFolder.y);
  box = WaitForBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), "Cannot add more folders.");
  ASSERT_TRUE(Press(box, IDOK));
  ASSERT_TRUE(Press(editor, IDCANCEL));
}

TEST_F(Bookmarks, TheKeysOfAddAndEditBookmarkOpenTheEditorFromTheHost) {
  StartWith("Key3=322\r\nKey4=334\r\n");  // Alt+B, Alt+N
  View(kInBox, 1);
  PressInHost({VK_MENU, 'B'});
  HWND editor = WaitForEditor("Select the folder");
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(Press(editor, IDCANCEL));
  Settle();
  PressInHost({VK_MENU, 'N'});
  editor = WaitForEditor("Edit Bookmark");
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(Press(editor, IDCANCEL));
  Settle();
  // The host never saw the keys.
  EXPECT_FALSE(HasKey(host().Keys(), 'B'));
  EXPECT_FALSE(HasKey(host().Keys(), 'N'));
}

// Run under a Japanese locale (see CMakeLists.txt); skipped elsewhere.
class BookmarksJapanese : public Bookmarks {
 protected:
  HostSimOptions HostOptions() const override { return {"sample-ja", ""}; }
  void SetUp() override {
    if (GetACP() != 932) {
      if (std::getenv("RETRACER_E2E_JAPANESE")) FAIL() << "the Japanese locale did not take effect";
      GTEST_SKIP() << "needs the Japanese code page";
    }
  }
};

TEST_F(BookmarksJapanese, AMailOfAJapaneseFolderIsAddedAndFoundAgain) {
  StartWith("");
  const std::string work = "\\" + Ja("メイン") + "\\" + Ja("仕事");
  View(work, 0);
  const int row = UniqueRow(1);
  ASSERT_GE(row, 0);
  View(work, row);
  const HostSim::Row mail = host().Rows()[static_cast<size_t>(row)];
  ChooseFromBookmarkMenu("ii", 0);
  const HWND editor = WaitForEditor("Select the folder");
  ASSERT_NE(editor, nullptr);
  Screenshot("editor-choose-ja");
  ASSERT_TRUE(Press(editor, IDOK));
  Settle();
  View(work, 0);
  ChooseFromBookmarkMenu("ii-i", 3);
  EXPECT_TRUE(WaitUntil([&] { return host().StateOf("focused") == std::to_string(row); })) << Shown() << "; " << Trace();
  EXPECT_EQ(host().StateOf("folder"), work);
  ClickWindowCentre(mark_, true);
  WaitUntil([&] { return !VisibleMenus(retracer_.id()).empty(); });
  Screenshot("menu-ja");
  ClickWindowCentre(host().Window("tree"));
  WaitUntil([&] { return VisibleMenus(retracer_.id()).empty(); });
  ChooseFromBookmarkMenu("ii-i", 1);
  const HWND edit = WaitForEditor("Edit Bookmark");
  ASSERT_NE(edit, nullptr);
  Screenshot("editor-edit-ja");
  ASSERT_TRUE(Press(edit, IDCANCEL));
  CloseHostAndWaitForSave();
  EXPECT_EQ(IniValue(inst_.ini(), "0", "Folder"), work);
  EXPECT_EQ(IniValue(inst_.ini(), "0", "Subject"), mail.subject);
  EXPECT_EQ(IniValue(inst_.ini(), "0", "Level"), "1");
}

}  // namespace
}  // namespace e2e
