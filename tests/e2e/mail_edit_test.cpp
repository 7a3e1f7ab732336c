// Date correction and mail property editing from the Thread Repair menu, against the stand-in host, with
// the user's real clicks and keys: what the mailbox holds afterwards, byte for byte, what the host shows,
// and undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/e2e/browsing.h"

namespace e2e {
namespace {

constexpr int kPreEdit = 32859, kRebuild = 32884, kReorganize = 32853;

// Types a text with real keys (US layout).
void TypeText(const std::string& text) {
  for (const char c : text) {
    const SHORT scan = VkKeyScanA(c);
    const WORD vk = LOBYTE(scan);
    if (HIBYTE(scan) & 1) {
      PressKeys({VK_SHIFT, vk});
    } else {
      PressKeys({vk});
    }
  }
}

// The text of another process's edit control.
std::string EditText(HWND edit) {
  char text[1024] = {};
  SendMessageA(edit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

// The messages of a mailbox in order of their text: the host's reorganize command may put them in another
// order, but none may be lost, added or changed.
std::vector<std::string> Messages(const std::string& mailbox) {
  std::vector<std::string> messages;
  size_t start = 0;
  for (size_t next; (next = mailbox.find("\r\nFrom: ", start)) != std::string::npos; start = next + 2)
    messages.push_back(mailbox.substr(start, next + 2 - start));
  messages.push_back(mailbox.substr(start));
  std::sort(messages.begin(), messages.end());
  return messages;
}

bool Japanese() { return std::getenv("RETRACER_E2E_JAPANESE") != nullptr; }

class MailEdit : public Browsing {
 protected:
  HostSimOptions HostOptions() const override { return {Japanese() ? "sample-ja" : "sample-en", ""}; }
  void SetUp() override {
    if (Japanese() && GetACP() != 932) FAIL() << "the Japanese locale did not take effect";
    Start("[Retracer]\r\nUseThreadRepair=1\r\nUseRepairDate=1\r\nUseEditProperty=1\r\n");
    if (HasFatalFailure()) return;
    thread_ = ChildrenOfClass(form_, "RetracerFlatButton")[3];
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(thread_) != 0; }));
  }

  int RowWithSubject(const std::string& subject) {
    for (const auto& r : host().Rows())
      if (r.subject == subject) return r.index;
    return -1;
  }
  std::string Inbox() const { return host_->File("User0\\InBox.mbx"); }
  std::string Mailbox() const { return ReadFileBytes(Inbox()); }
  long Commands() const {
    return host_->CommandCount(kPreEdit) + host_->CommandCount(kRebuild) + host_->CommandCount(kReorganize);
  }

  // Opens the Thread Repair menu with a right click and clicks an item counted from its bottom: 0 "Edit
  // Mail Property", 1 "Date Correction", 2 the item above them. Its items are all pictured and as high as
  // each other (18 pixels here); how many show depends on the commands built, so they are counted from the
  // menu's height.
  bool ChooseFromThreadMenu(int fromBottom) {
    HWND menu = nullptr;
    for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
      ClickWindowCentre(thread_, true);
      WaitUntil([&] { return (menu = FindTopWindow("#32768", nullptr, retracer_.id())) && IsWindowVisible(menu); },
                2500);
    }
    if (!menu) {
      ADD_FAILURE() << "the Thread Repair menu did not open";
      return false;
    }
    RECT r;
    GetWindowRect(menu, &r);
    const int margin = 3, rows = r.bottom - r.top - 2 * margin;
    int items = 1;
    for (int n = 2; n <= 8; ++n)
      if (std::abs(rows / n - 18) < std::abs(rows / items - 18)) items = n;
    const int itemHeight = rows / items;
    const int y = r.bottom - margin - fromBottom * itemHeight - itemHeight / 2;
    const auto closed = [&] { return !IsWindow(menu) || !IsWindowVisible(menu); };
    for (int attempt = 0; attempt < 3; ++attempt) {
      ClickAt((r.left + r.right) / 2, y);
      if (WaitUntil(closed, 3000)) return true;
    }
    PressKeys({VK_ESCAPE});  // a disabled item keeps the menu open
    WaitUntil(closed, 3000);
    return false;
  }
  // The undo item sits above the date and property items, and above the jump to the marked mail where the
  // thread correction puts one: the test finds it by its effect.
  void UndoFromMenu(const std::string& expected) {
    for (int above = 2; above <= 3 && Mailbox() != expected; ++above) {
      if (!ChooseFromThreadMenu(above)) continue;
      Settle();
      WaitUntil([&] { return Mailbox() == expected; }, 3000);
    }
  }

  // A dialog or box of Retracer's with this caption, waited for.
  HWND WaitForWindow(const std::string& caption) {
    HWND found = nullptr;
    WaitUntil([&] {
      found = FindTopWindow("#32770", caption.c_str(), retracer_.id());
      return found && IsWindowVisible(found);
    });
    return found;
  }
  void AnswerBox(const std::string& caption, int button, std::string* text = nullptr) {
    HWND box = WaitForWindow(caption);
    ASSERT_NE(box, nullptr) << caption;
    if (text) *text = MessageBoxText(box);
    ASSERT_TRUE(ClickDialogButton(box, button));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
  }
  void Screenshot(const std::string& name) {
    Sleep(1000);  // the dialog has painted itself
    CreateDirectoryA((BinDir() + "..\\screenshots").c_str(), nullptr);
    SaveScreenshot(BinDir() + "..\\screenshots\\" + name + (Japanese() ? "-ja" : "-en") + ".bmp");
  }

  HWND thread_ = nullptr;
};

// The text `mailbox` holds with `from` replaced by `to` in the message that starts at the first `start`.
std::string Edited(const std::string& mailbox, const std::string& start, const std::string& from,
                   const std::string& to) {
  const size_t message = mailbox.find(start);
  const size_t at = mailbox.find(from, message);
  EXPECT_NE(message, std::string::npos) << start;
  EXPECT_NE(at, std::string::npos) << from;
  std::string edited = mailbox;
  if (message != std::string::npos && at != std::string::npos) edited.replace(at, from.size(), to);
  return edited;
}

TEST_F(MailEdit, ADateTypedInTheInputBoxReplacesTheDateLineAndNothingElse) {
  if (Japanese()) GTEST_SKIP() << "the English host's sample";
  // The list sorted by date: the corrected mail moves to another row.
  ASSERT_EQ(host().Request("sort 3 asc"), "");
  const std::string folder = "\\Main\\InBox";
  View(folder, 0);
  const std::string subject = host().Rows()[0].subject;
  const std::string before = Mailbox();
  const long commands = Commands();

  // Cancel, and OK on the unchanged date, send the host nothing.
  for (const int button : {IDCANCEL, IDOK}) {
    ASSERT_TRUE(ChooseFromThreadMenu(1));
    HWND box = WaitForWindow("Date correction");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(ClickDialogButton(box, button));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
    Settle();
    EXPECT_EQ(Commands(), commands);
    EXPECT_EQ(Mailbox(), before);
  }

  // The user types a date (the box starts from the header pane's date, selected, so typing replaces it).
  ASSERT_TRUE(ChooseFromThreadMenu(1));
  HWND box = WaitForWindow("Date correction");
  ASSERT_NE(box, nullptr);
  const std::string old = EditText(GetDlgItem(box, 3802));
  EXPECT_NE(host().StateOf("date_label").find(old), std::string::npos) << old;
  Screenshot("date-input-box");
  TypeText("Mon, 1 Jan 2024 09:30:00 +0900");
  PressKeys({VK_RETURN});
  AnswerBox("Confirm - Retracer", IDNO);  // keep the change
  Settle();

  ASSERT_FALSE(old.empty());
  const std::string dateLine = "Date: " + old + "\r\n";
  EXPECT_EQ(Messages(Mailbox()), Messages(Edited(before, "Subject: " + subject + "\r\n", dateLine,
                                                 "Date:Mon, 1 Jan 2024 09:30:00 +0900\r\n")));
  // The host lists the new date, and the same mail is selected at the row it moved to.
  const int focused = std::atoi(host().StateOf("focused").c_str());
  ASSERT_GE(focused, 0);
  EXPECT_EQ(host().Rows()[static_cast<size_t>(focused)].subject, subject);
  EXPECT_NE(focused, 0);
  EXPECT_EQ(host().CommandCount(kReorganize), 1);

  // The history's entry carries the new list key: Back from another mail finds it.
  View(folder, focused == 1 ? 2 : 1);
  ClickWindowCentre(back_);
  EXPECT_TRUE(WaitShows(folder + " #" + std::to_string(focused)));

  UndoFromMenu(before);
  EXPECT_EQ(Mailbox(), before);
}

TEST_F(MailEdit, AMalformedDateIsQuestionedAndAReceivingHostRefuses) {
  if (Japanese()) GTEST_SKIP() << "the English host's sample";
  View("\\Main\\InBox", 1);
  const std::string before = Mailbox();
  const long commands = Commands();
  ASSERT_TRUE(ChooseFromThreadMenu(1));
  HWND box = WaitForWindow("Date correction");
  ASSERT_NE(box, nullptr);
  TypeText("32 Jan 2024 9:30");
  PressKeys({VK_RETURN});
  std::string question;
  AnswerBox("Confirm - Retracer", IDNO, &question);  // back to the box
  EXPECT_NE(question.find("32 Jan 2024 9:30"), std::string::npos) << question;
  box = WaitForWindow("Date correction");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(EditText(GetDlgItem(box, 3802)), "32 Jan 2024 9:30");
  ASSERT_TRUE(ClickDialogButton(box, IDCANCEL));
  Settle();
  EXPECT_EQ(Commands(), commands);

  // The host transfers mail: the tool says so and nothing changes.
  ASSERT_EQ(host().Request("transfer start"), "");
  ASSERT_TRUE(ChooseFromThreadMenu(1));
  std::string refusal;
  AnswerBox("Error - Retracer", IDOK, &refusal);
  EXPECT_EQ(refusal, "Unable to correct dates while Becky is receiving.");
  ASSERT_TRUE(ChooseFromThreadMenu(0));
  AnswerBox("Error - Retracer", IDOK, &refusal);
  EXPECT_EQ(refusal, "Unable to edit mail property while Becky is receiving.");
  host().Request("transfer stop");
  Settle();
  EXPECT_EQ(Mailbox(), before);
  EXPECT_EQ(Commands(), commands);
}

TEST_F(MailEdit, ThePropertyDialogStartsFromTheIndexAndWritesTheFourFields) {
  if (Japanese()) GTEST_SKIP() << "the English host's sample";
  // A mail the host indexes as colour 4, priority 2 (42), replied and resent (11).
  const std::string subject = "Travel report #6";
  std::string mailbox = Mailbox();
  const std::string marks = "X-Priority: 2\r\nX-Becky-Reply: 1\r\n";
  mailbox = Edited(mailbox, "Subject: " + subject + "\r\n", marks,
                   marks + "X-Becky-Color: 4\r\nX-Becky-Resent: 1\r\n");
  const std::string folder = "\\Main\\InBox";
  View(folder, 0);
  ASSERT_TRUE(WriteFileBytes(Inbox(), mailbox));
  SendMessageA(host().Window("main"), WM_COMMAND, kRebuild, 0);
  const int row = RowWithSubject(subject);
  ASSERT_GE(row, 0);
  View(folder, row);
  const std::string before = Mailbox();

  ASSERT_TRUE(ChooseFromThreadMenu(0));
  HWND dialog = WaitForWindow("Mail Property");
  ASSERT_NE(dialog, nullptr);
  const auto checked = [&](int id) { return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; };
  EXPECT_FALSE(checked(4002));
  EXPECT_TRUE(checked(4003));  // "High Priority"
  EXPECT_TRUE(checked(4007));  // Reply
  EXPECT_TRUE(checked(4008));  // Resent
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 4010)));  // the mail has a Message-Id
  Screenshot("property-dialog");

  // Lowest priority, no reply mark, and black (no colour label) from the colour dialog.
  ClickWindowCentre(GetDlgItem(dialog, 4006));
  ClickWindowCentre(GetDlgItem(dialog, 4007));
  EXPECT_TRUE(WaitUntil([&] { return checked(4006) && !checked(4007); }));
  ClickWindowCentre(GetDlgItem(dialog, 4009));
  HWND colours = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    for (HWND w : TopWindowsOf(retracer_.id()))
      if (w != dialog && ClassName(w) == "#32770" && IsWindowVisible(w) && GetDlgItem(w, 720)) colours = w;
    return colours != nullptr;
  }));
  // The basic colours: 8 columns, 6 rows; black is the first of the last row.
  RECT basic;
  GetWindowRect(GetDlgItem(colours, 720), &basic);
  const int cw = (basic.right - basic.left) / 8, ch = (basic.bottom - basic.top) / 6;
  // Clicked twice, a second apart: a click Wine lost is given again, and a second one on the same colour
  // changes nothing.
  for (int attempt = 0; attempt < 2; ++attempt) {
    ClickAt(basic.left + cw / 2, basic.top + 5 * ch + ch / 2);
    Sleep(1000);
  }
  ASSERT_TRUE(ClickDialogButton(colours, IDOK));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(colours); }));
  ASSERT_TRUE(ClickDialogButton(dialog, IDOK));
  AnswerBox("Confirm - Retracer", IDNO);
  Settle();

  EXPECT_EQ(Mailbox(), Edited(before, "Subject: " + subject + "\r\n",
                              "X-Priority: 2\r\nX-Becky-Reply: 1\r\nX-Becky-Color: 4\r\nX-Becky-Resent: 1\r\n",
                              "X-Priority:5\r\nX-Becky-Resent:1\r\n"));
  // The rebuilt index: priority 5 and no colour (5), resent and not replied (10).
  const std::string index = ReadFileBytes(host().File("User0\\InBox.idx"));
  const size_t line = index.find(subject);
  ASSERT_NE(line, std::string::npos);
  const std::string entry = index.substr(line, index.find("\r\n", line) - line);
  EXPECT_EQ(entry.substr(entry.rfind('\x02', entry.rfind('\x02') - 1)), "\x02" "5\x02" "10");
  const int focused = std::atoi(host().StateOf("focused").c_str());
  EXPECT_EQ(host().Rows()[static_cast<size_t>(focused)].subject, subject);

  UndoFromMenu(before);
  EXPECT_EQ(Mailbox(), before);
}

TEST_F(MailEdit, AMailWithoutMessageIdGetsAValidOneOnlyWhenAsked) {
  if (Japanese()) GTEST_SKIP() << "the English host's sample";
  const std::string folder = "\\Main\\InBox";
  View(folder, 0);
  const std::string subject = "No id 11";
  const int row = RowWithSubject(subject);
  ASSERT_GE(row, 0);
  View(folder, row);
  const std::string start = Mailbox();
  const size_t message = start.find("Subject: " + subject + "\r\n");
  ASSERT_NE(message, std::string::npos);
  const size_t headerEnd = start.find("\r\n\r\n", message);
  ASSERT_EQ(start.substr(message, headerEnd - message).find("Message-Id"), std::string::npos);

  for (const bool fabricate : {false, true}) {
    ASSERT_TRUE(ChooseFromThreadMenu(0));
    HWND dialog = WaitForWindow("Mail Property");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 4010)));
    EXPECT_NE(SendMessageA(GetDlgItem(dialog, 4010), BM_GETCHECK, 0, 0), BST_CHECKED);
    if (fabricate) ClickWindowCentre(GetDlgItem(dialog, 4010));
    ASSERT_TRUE(ClickDialogButton(dialog, IDOK));
    AnswerBox("Confirm - Retracer", IDNO);
    Settle();
    const std::string now = Mailbox();
    const size_t at = now.find("Subject: " + subject + "\r\n");
    const std::string header = now.substr(at, now.find("\r\n\r\n", at) + 2 - at);
    const size_t id = header.find("Message-Id: <");
    if (!fabricate) {
      EXPECT_EQ(id, std::string::npos) << header;
      EXPECT_NE(header.find("X-Priority:0\r\n"), std::string::npos) << header;
      continue;
    }
    ASSERT_NE(id, std::string::npos) << header;
    const std::string value = header.substr(id + 12, header.find("\r\n", id) - id - 12);
    // "<" fourteen digits of the date, four hexadecimal digits, "." and the sender's bare address ">".
    EXPECT_EQ(value.size(), 1 + 14 + 4 + 1 + std::string("frank@example.org").size() + 1) << value;
    EXPECT_EQ(value.substr(19), ".frank@example.org>") << value;
    EXPECT_EQ(value.find_first_not_of("0123456789ABCDEF", 1), 19u) << value;
  }
}

// A UTF-8 literal as CP932 bytes.
std::string Ja(const char* utf8) {
  wchar_t wide[256];
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 256);
  char out[512];
  WideCharToMultiByte(932, 0, wide, n, out, sizeof out, nullptr, nullptr);
  return out;
}

TEST_F(MailEdit, TheDialogsOfAJapaneseHost) {
  if (!Japanese()) GTEST_SKIP() << "the Japanese host";
  // The undated mail: it is looked up by its subject (the stand-in under Wine shows its dates in another
  // locale than the one the program formats them in, see the report of this change).
  const std::string work = "\\" + Ja("メイン") + "\\" + Ja("仕事");
  View(work, 0);
  int undated = -1;
  for (const auto& r : host().Rows())
    if (r.date.empty()) undated = r.index;
  ASSERT_GE(undated, 0);
  View(work, undated);
  const long commands = Commands();
  ASSERT_TRUE(ChooseFromThreadMenu(0));
  HWND dialog = WaitForWindow("Mail Property");
  if (!dialog) {
    HWND box = WaitForMessageBox(retracer_.id(), 1000);
    FAIL() << "no dialog; box: " << (box ? MessageBoxText(box) : std::string("none"));
  }
  Screenshot("property-dialog");
  ASSERT_TRUE(ClickDialogButton(dialog, IDCANCEL));
  Settle();
  EXPECT_EQ(Commands(), commands + 1);  // the command reads the files after the host's pre-edit step

  // The date input box starts from the header pane's date (the first mail has one).
  View(work, undated == 0 ? 1 : 0);
  ASSERT_TRUE(ChooseFromThreadMenu(1));
  HWND box = WaitForWindow("Date correction");
  ASSERT_NE(box, nullptr);
  const std::string shown = EditText(GetDlgItem(box, 3802));
  EXPECT_FALSE(shown.empty());
  EXPECT_NE(host().StateOf("date_label").find(shown), std::string::npos);
  Screenshot("date-input-box");
  ASSERT_TRUE(ClickDialogButton(box, IDCANCEL));
  Settle();
  EXPECT_EQ(Commands(), commands + 1);
}

}  // namespace
}  // namespace e2e
