// The bookmark store's rules: captions, the menu's shape, where a new bookmark goes; and the editor's tree.
#include <gtest/gtest.h>

#include "core/code_page.h"
#include "navigation/bookmark_tree.h"
#include "navigation/bookmarks.h"
#include "tests/support/scoped_code_page.h"

namespace retracer {
namespace {

// A folder bookmark: its Folder field is the name behind two backslashes, and subject, date and
// sender stay empty; Result is expected to hand this same "\\\\Name" form back.
BookmarkEntry Folder(const std::string& name, int level) { return {"\\\\" + name, "", "", "", level}; }
// The default folder sits under the label "Box", the root named in kDefaults, so its captions drop
// the account. The non-empty date matters: clearing a mail's Date later turns its image into
// kImgBookmarkUnresolved.
BookmarkEntry Mail(const std::string& subject, int level, const std::string& folder = "\\Box\\Inbox") {
  return {folder, subject, "1700000000@100", "From", level};
}

// Fills slots 0, 1, 2, ... in the order given and leaves every later slot default-constructed. The
// menu and tree treat such a slot as the end of the list.
BookmarkArray Store(std::initializer_list<BookmarkEntry> entries) {
  BookmarkArray slots;
  size_t i = 0;
  for (const BookmarkEntry& e : entries) slots[i++] = e;
  return slots;
}

// A store with every slot taken by top-level mails.
BookmarkArray FullStore() {
  BookmarkArray slots;
  // Subjects run m0, m1, ... so a test can find slot i's node by the label "mi". Slot 256 is the
  // last slot these tests touch.
  for (int i = 0; i < kBookmarkSlots; ++i) slots[i] = Mail("m" + std::to_string(i), 1);
  return slots;
}

// In the caption cases, the first flag lets a mail under a root other than "Box" show that root.
// The second flag adds the folder path. With the first flag false, no prefix appears at all, even
// when the second is true.
const CaptionOptions kDefaults{true, false, "Box"};

TEST(BookmarkCaption, ShowsAccountAndFolderAsTheSettingsSay) {
  const struct {
    BookmarkEntry b;
    CaptionOptions options;
    std::string caption;
  } cases[] = {
      {Folder("Work", 1), kDefaults, "Work"},
      {{"\\", "", "", "", 1}, kDefaults, "(none)"},
      {Mail("Hi", 1, "\\Box\\Inbox\\Sub"), kDefaults, "Hi"},                  // under the first root
      {Mail("Hi", 1, "\\Other\\Inbox"), kDefaults, "Other\\Hi"},              // under another root
      {Mail("Hi", 1, "\\Boxer\\Inbox"), kDefaults, "Boxer\\Hi"},              // only a whole label is the root's
      {Mail("Hi", 1, "\\Box\\Inbox\\Sub"), {true, true, "Box"}, "Inbox\\Sub\\Hi"},
      {Mail("Hi", 1, "\\Other\\Inbox"), {true, true, "Box"}, "Other\\Inbox\\Hi"},
      {Mail("Hi", 1, "\\Boxer\\Inbox"), {true, true, "Box"}, "Boxer\\Inbox\\Hi"},
      {Mail("Hi", 1, "\\Other\\Inbox"), {false, true, "Box"}, "Hi"},
      // A mail that would show nothing can still be seen and chosen.
      {Mail("", 1, "\\Box\\Inbox"), kDefaults, "(no subject)"},
      {Mail(std::string(150, 'a'), 1), kDefaults, std::string(99, 'a') + "..."},
      {Mail(std::string(100, 'a'), 1), kDefaults, std::string(100, 'a')},
  };
  // The folder and subject are streamed so a failing row can be told apart.
  for (const auto& c : cases) EXPECT_EQ(BookmarkCaption(c.b, c.options), c.caption) << c.b.Folder << " " << c.b.Subject;
}

TEST(BookmarkCaption, TheCutNeverSplitsADoubleByteCharacter) {
  // Cp932 is the code page the captions below are cut and split by in this test.
  const testing::ScopedCodePage japanese(AnsiCodePage::Cp932());
  const std::string kana = "\x83\x41";  // one double-byte character
  // Byte 100 ends a double-byte character: all 100 stay.
  std::string even;
  // Sixty two-byte characters make 120 bytes, over the limit. A cut after 99 bytes would end on a
  // lead byte, so the expected caption keeps 100 bytes, where the all-'a' case keeps 99.
  for (int i = 0; i < 60; ++i) even += kana;
  EXPECT_EQ(BookmarkCaption(Mail(even, 1), kDefaults), even.substr(0, 100) + "...");
  // Byte 100 begins one: 99 stay, and byte 99 ends the character before.
  const std::string odd = "a" + even;
  EXPECT_EQ(BookmarkCaption(Mail(odd, 1), kDefaults), odd.substr(0, 99) + "...");
  // A 0x5C trail byte in the root label is no separator.
  const std::string root = "\x95\x5C";  // a character whose second byte is a backslash
  // The root label differs from "Box", so it is shown. Its 0x5C trail byte is not taken as the end
  // of the label, so both bytes stay in front of "\\Hi".
  EXPECT_EQ(BookmarkCaption(Mail("Hi", 1, "\\" + root + "\\Inbox"), {true, false, "Box"}), root + "\\Hi");
}

// The menu's shape as text: caption, tag and image, "-" for a disabled item, children in brackets.
std::string Shape(const std::vector<BookmarkMenuEntry>& items) {
  std::string out;
  for (const BookmarkMenuEntry& e : items) {
    // Items at one level are separated by single spaces.
    if (!out.empty()) out += ' ';
    // The tag is compared in the cases as a slot index, for example "c:3:4" for the mail in slot
    // 3.
    out += e.caption + ":" + std::to_string(e.tag) + ":" + std::to_string(e.image) + (e.enabled ? "" : "-");
    // Nesting is written recursively, so a folder inside a folder yields nested brackets.
    if (!e.children.empty()) out += "[" + Shape(e.children) + "]";
  }
  return out;
}

TEST(BookmarkMenu, FoldersCascadeAndEmptyOnesShowNone) {
  const struct {
    const char* what;
    BookmarkArray slots;
    std::string shape;
  } cases[] = {
      {"empty", BookmarkArray{}, ""},
      {"a folder with two mails, then a top-level mail",
       Store({Folder("Work", 1), Mail("a", 2), Mail("b", 2), Mail("c", 1)}), "Work:0:2[a:1:4 b:2:4] c:3:4"},
      {"an empty folder", Store({Folder("Empty", 1), Mail("c", 1)}), "Empty:0:2[(none):1:4-] c:1:4"},
      {"a nested folder's mails are shown once",
       Store({Folder("A", 1), Folder("B", 2), Mail("x", 3), Mail("y", 2), Mail("z", 1)}),
       "A:0:2[B:1:2[x:2:4] y:3:4] z:4:4"},
      {"an unresolved mail and a placeholder",
       Store({{"\\Box\\Inbox", "gone", "", "", 1}, {"\\", "", "", "", 1}, Folder("F", 1), {"\\", "", "", "", 2}}),
       "gone:0:6 (none):1:6- F:2:2[(none):3:4-]"},
      {"a mail deeper than the mail before it stands beside it", Store({Mail("a", 1), Mail("b", 2)}), "a:0:4 b:1:4"},
      {"the first empty slot ends the list", Store({Mail("a", 1), {}, Mail("b", 1)}), "a:0:4"},
  };
  // In the empty-folder case the disabled "(none)" item carries the tag of the slot that follows
  // the folder (1), the same tag the next real item "c" gets.
  for (const auto& c : cases) EXPECT_EQ(Shape(BookmarkMenu(c.slots, kDefaults)), c.shape) << c.what;
}

TEST(BookmarkMenu, TheLastSlotIsShownAtTheTopAndInAFolder) {
  BookmarkArray slots = FullStore();
  // With every slot a top-level mail, the menu's last item is slot 256's.
  EXPECT_EQ(BookmarkMenu(slots, kDefaults).back().tag, 256);
  // Making slot 255 a folder turns slot 256's level-2 mail into that folder's one child instead of
  // a separate top item.
  slots[255] = Folder("Last", 1);
  slots[256] = Mail("deep", 2);
  const BookmarkMenuEntry last = BookmarkMenu(slots, kDefaults).back();
  ASSERT_EQ(last.children.size(), 1u);
  EXPECT_EQ(last.children[0].tag, 256);
}

TEST(BookmarkStore, WhereANewBookmarkGoes) {
  const BookmarkArray work = Store({Mail("a", 1), Mail("b", 1), Mail("c", 1), Folder("Work", 1), Mail("w1", 2),
                                    Mail("w2", 2), Mail("d", 1)});
  const struct {
    const char* what;
    BookmarkArray slots;
    int chosen;
    int slot, level;
  } cases[] = {
      {"empty store, root", BookmarkArray{}, -1, 0, 1},
      {"root chosen: after everything", work, -1, 7, 1},
      {"a folder with two children: after them", work, 3, 6, 2},
      {"a folder at slot 0", Store({Folder("F", 1), Mail("x", 2), Mail("y", 1)}), 0, 2, 2},
      {"a nested folder", Store({Folder("A", 1), Folder("B", 2), Mail("x", 3), Mail("y", 2)}), 1, 3, 3},
  };
  for (const auto& c : cases) {
    // The cases trace as follows. Choosing the folder "Work" in slot 3 skips its children w1 and
    // w2 (slots 4 and 5) and gives slot 6, one level deeper (2). Choosing B at level 2 in the
    // nested store gives slot 3 at level 3: after x, before y.
    const InsertionPoint at = FindInsertionPoint(c.slots, c.chosen);
    EXPECT_EQ(at.slot, c.slot) << c.what;
    EXPECT_EQ(at.level, c.level) << c.what;
  }

  BookmarkArray slots = work;
  // The new mail's own level 0 is ignored; it takes level 2 from the insertion point.
  InsertBookmark(slots, FindInsertionPoint(slots, 3), Mail("new", 0));
  EXPECT_EQ(slots[6].Subject, "new");
  EXPECT_EQ(slots[6].Level, 2);
  // Inserting shifts every later slot down by one, so d moves from slot 6 to 7.
  EXPECT_EQ(slots[7].Subject, "d");  // the old slot 6 moved down
  EXPECT_EQ(slots[5].Subject, "w2");

  // A placeholder at the insertion point is overwritten, nothing moves.
  slots = Store({Folder("F", 1), {"\\", "", "", "", 2}, Mail("after", 2)});
  // Slot 1 holds a level-2 placeholder at exactly the point given, so it is replaced in place.
  InsertBookmark(slots, {1, 2}, Mail("new", 0));
  EXPECT_EQ(slots[1].Subject, "new");
  EXPECT_EQ(slots[2].Subject, "after");
  // Nothing shifted, so slot 3 stays free.
  EXPECT_FALSE(SlotInUse(slots[3]));
}

TEST(BookmarkStore, FullStoreAndPreselection) {
  BookmarkArray slots = FullStore();
  slots[256] = {};
  // In these two checks, emptying slot 256 alone still counts as full, while also emptying slot
  // 255 does not.
  EXPECT_TRUE(BookmarksFull(slots));
  slots[255] = {};
  EXPECT_FALSE(BookmarksFull(slots));

  const BookmarkArray store = Store({Folder("Box", 1), Folder("Other", 2), Folder("Other", 1), Mail("x", 1)});
  // The "Other" in slot 1 sits at level 2, not at slot 0's level 1, so the match is the one in
  // slot 2. A name with no match gives -1.
  EXPECT_EQ(PreselectedFolder(store, "Other"), 2);  // at the level of slot 0 only
  EXPECT_EQ(PreselectedFolder(store, "Box"), 0);
  EXPECT_EQ(PreselectedFolder(store, "None"), -1);
}

TEST(BookmarkStore, DatesOfIndexEntries) {
  // The second argument follows the '@' unchanged.
  EXPECT_EQ(BookmarkDate(-1, 2048), "4294967295@2048");  // stored times past 2^31 read as unsigned
  const struct {
    const char* date;
    uint32_t seconds;
    const char* rest;
  } cases[] = {{"1700000000@100", 1700000000u, "@100"}, {"4294967295@1", 4294967295u, "@1"},
               {"junk@5", 0, "@5"}, {"@5", 0, "@5"}, {"12", 12, ""}, {"-3@1", 0, "@1"}};
  // The cases show the rules: text without '@' leaves rest empty, and seconds that are not a plain
  // unsigned number ("junk", "", "-3") come out as 0 while the '@' part is still kept.
  for (const auto& c : cases) {
    const BookmarkDateParts p = SplitBookmarkDate(c.date);
    EXPECT_EQ(p.seconds, c.seconds) << c.date;
    EXPECT_EQ(p.rest, c.rest) << c.date;
  }
}

// ---- the editor's tree ----

// The tree as text: labels, children in brackets.
std::string Shape(const BookmarkTree& t, BookmarkTree::NodeId n = BookmarkTree::kRoot) {
  // Leaves print as their label alone. The root's label is the last argument given to the tree,
  // "Bookmark" in Edit.
  std::string out = t.Label(n);
  if (t.Children(n).empty()) return out;
  out += "[";
  bool first = true;
  for (const BookmarkTree::NodeId c : t.Children(n)) {
    if (!first) out += " ";
    out += Shape(t, c);
    first = false;
  }
  return out + "]";
}

// Returns the first node in tree order with this label, so the tests keep labels unique. A miss
// records a non-fatal failure and yields kNone.
BookmarkTree::NodeId Node(const BookmarkTree& t, const std::string& label) {
  for (const BookmarkTree::NodeId n : t.TreeOrder())
    if (t.Label(n) == label) return n;
  ADD_FAILURE() << "no node " << label;
  return BookmarkTree::kNone;
}

// false builds the editing tree. The tests that pass true get the folder chooser, which shows only
// folders and allows no edits.
BookmarkTree Edit(const BookmarkArray& slots) { return BookmarkTree(slots, false, kDefaults, "Bookmark"); }

const BookmarkArray kWork = Store({Folder("Work", 1), Mail("a", 2), Mail("b", 2), Mail("c", 1)});

TEST(BookmarkTree, BuildsFromTheSlotsInBothModes) {
  EXPECT_EQ(Shape(Edit(kWork)), "Bookmark[Work[a b] c]");
  const BookmarkTree choose(kWork, true, kDefaults, "Bookmark");
  // In choosing mode the mails a, b and c get no nodes, and Work starts collapsed while the root
  // is expanded.
  EXPECT_EQ(Shape(choose), "Bookmark[Work]");
  EXPECT_FALSE(choose.Expanded(Node(choose, "Work")));
  EXPECT_TRUE(choose.Expanded(BookmarkTree::kRoot));
  // Deeper than one level below its folder is still the folder's child; a placeholder gets no node.
  EXPECT_EQ(Shape(Edit(Store({Folder("F", 1), Mail("deep", 4), {"\\", "", "", "", 2}, Mail("x", 1)}))),
            "Bookmark[F[deep] x]");
  // Slot 256 in use is shown, at the top and inside a folder.
  BookmarkArray full = FullStore();
  // Each Edit call builds its own tree; both are built from the same slots, so the two agree.
  EXPECT_EQ(Edit(full).Label(Edit(full).TreeOrder().back()), "m256");
  full[255] = Folder("Last", 1);
  full[256] = Mail("deep", 2);
  const BookmarkTree t = Edit(full);
  // As in the menu, slot 256's deeper mail becomes the child of the folder in slot 255.
  EXPECT_EQ(t.Label(t.Children(Node(t, "Last"))[0]), "deep");
}

TEST(BookmarkTree, TheResultFollowsTheTreeAndDropsWhatItDoesNotShow) {
  BookmarkTree t = Edit(Store({{"\\", "", "", "", 1}, Folder("Work", 1), Mail("a", 2), Mail("c", 1)}));
  // The placeholder in slot 0 has no node, so c's only earlier sibling is Work, and c moves above
  // it.
  ASSERT_TRUE(t.MoveUp(Node(t, "c")));
  // Result writes the nodes back in tree order from slot 0 and sets each level from the node's
  // depth, so Work falls to slot 1 and a to slot 2.
  const BookmarkArray r = t.Result();
  EXPECT_EQ(r[0].Subject, "c");
  EXPECT_EQ(r[0].Level, 1);
  EXPECT_EQ(r[1].Folder, "\\\\Work");
  EXPECT_EQ(r[2].Subject, "a");
  EXPECT_EQ(r[2].Level, 2);
  EXPECT_FALSE(SlotInUse(r[3]));  // the placeholder had no node
}

TEST(BookmarkTree, NewFoldersArePlacedByTheSelection) {
  BookmarkTree t = Edit(kWork);
  // At the root the new folder is appended after the last top-level node.
  t.NewFolder(BookmarkTree::kRoot, "Top");
  // With a folder selected, the new folder becomes that folder's last child.
  t.NewFolder(Node(t, "Work"), "Inner");
  // With a mail selected, the new folder goes just above it, as its sibling.
  t.NewFolder(Node(t, "c"), "Above c");
  // An empty name creates nothing.
  EXPECT_EQ(t.NewFolder(BookmarkTree::kRoot, ""), BookmarkTree::kNone);
  EXPECT_EQ(Shape(t), "Bookmark[Work[a b Inner] Above c c Top]");
  const BookmarkArray r = t.Result();
  // Result order is Work, a, b, Inner, so Inner lands in slot 3, at Work's depth plus one.
  EXPECT_EQ(r[3].Folder, "\\\\Inner");
  EXPECT_EQ(r[3].Level, 2);
  EXPECT_EQ(r[3].Subject, "");
}

TEST(BookmarkTree, AFullStoreHasNoRoomForAFolderAndADeletedFolderFreesOneSlot) {
  BookmarkArray slots = FullStore();
  slots[0] = Folder("Big", 1);
  slots[1].Level = 2;
  slots[2].Level = 2;
  BookmarkTree t = Edit(slots);
  // -1 means no slot is free for a folder here.
  EXPECT_EQ(t.FindFreeSlot(), -1);
  EXPECT_EQ(t.NewFolder(BookmarkTree::kRoot, "More"), BookmarkTree::kNone);
  // Erasing a folder also drops its children m1 and m2.
  t.Erase(Node(t, "Big"));
  EXPECT_EQ(t.FindFreeSlot(), 0);
  EXPECT_NE(t.NewFolder(BookmarkTree::kRoot, "One"), BookmarkTree::kNone);
  EXPECT_EQ(t.FindFreeSlot(), -1);
  // The deleted folder's mails are gone from the result.
  const BookmarkArray r = t.Result();
  // Big, m1 and m2 are gone, so m3 moves up to slot 0.
  EXPECT_EQ(r[0].Subject, "m3");
  // The 254 mails m3 to m256, plus One appended at the root, fill slots 0 to 254, leaving slot 255
  // empty.
  EXPECT_FALSE(SlotInUse(r[255]));
}

TEST(BookmarkTree, MovesKeepTheirBranchAndNeverEnterIt) {
  const BookmarkArray slots = Store({Folder("A", 1), Mail("a1", 2), Folder("A2", 2), Mail("x", 3), Mail("m", 1),
                                     Folder("Empty", 1), Folder("B", 1), Mail("b1", 2), Mail("n", 1)});
  const std::string start = "Bookmark[A[a1 A2[x]] m Empty B[b1] n]";
  using Move = bool (BookmarkTree::*)(BookmarkTree::NodeId);
  const struct {
    const char* node;
    Move move;
    bool moved;
    std::string shape;
  } cases[] = {
      {"m", &BookmarkTree::MoveUp, true, "Bookmark[m A[a1 A2[x]] Empty B[b1] n]"},
      {"A", &BookmarkTree::MoveUp, false, start},
      {"A", &BookmarkTree::MoveDown, true, "Bookmark[m A[a1 A2[x]] Empty B[b1] n]"},
      {"n", &BookmarkTree::MoveDown, false, start},
      {"x", &BookmarkTree::MoveToParent, true, "Bookmark[A[a1 x A2] m Empty B[b1] n]"},
      {"A2", &BookmarkTree::MoveToParent, true, "Bookmark[A2[x] A[a1] m Empty B[b1] n]"},
      {"m", &BookmarkTree::MoveToParent, false, start},
      // The first later sibling with children, passing over the empty folder.
      {"m", &BookmarkTree::MoveToNextChild, true, "Bookmark[A[a1 A2[x]] Empty B[m b1] n]"},
      {"A", &BookmarkTree::MoveToNextChild, true, "Bookmark[m Empty B[A[a1 A2[x]] b1] n]"},
      {"n", &BookmarkTree::MoveToNextChild, false, start},
      {"a1", &BookmarkTree::MoveToNextChild, true, "Bookmark[A[A2[a1 x]] m Empty B[b1] n]"},
  };
  for (const auto& c : cases) {
    BookmarkTree t = Edit(slots);
    // Calls the member function the case points to on the found node, so one loop drives all four
    // kinds of move from a fresh tree.
    EXPECT_EQ((t.*c.move)(Node(t, c.node)), c.moved) << c.node;
    EXPECT_EQ(Shape(t), c.shape) << c.node;
  }
  BookmarkTree t = Edit(slots);
  // The root has no sibling to pass and no parent to move into.
  EXPECT_FALSE(t.MoveUp(BookmarkTree::kRoot));
  EXPECT_FALSE(t.MoveToParent(BookmarkTree::kRoot));
}

TEST(BookmarkTree, DropsPutANodeFirstInAFolderOrJustAboveAMail) {
  const BookmarkArray slots =
      Store({Folder("A", 1), Mail("a1", 2), Folder("A2", 2), Mail("x", 3), Mail("m", 1), Folder("B", 1)});
  const struct {
    const char* dragged;
    const char* target;
    bool dropped;
    std::string shape;
  } cases[] = {
      {"m", "A", true, "Bookmark[A[m a1 A2[x]] B]"},
      {"m", "B", true, "Bookmark[A[a1 A2[x]] B[m]]"},
      {"m", "x", true, "Bookmark[A[a1 A2[m x]] B]"},
      {"x", "Bookmark", true, "Bookmark[x A[a1 A2] m B]"},
      {"B", "a1", true, "Bookmark[A[B a1 A2[x]] m]"},
      {"A", "x", false, "Bookmark[A[a1 A2[x]] m B]"},   // into its own branch
      {"A", "A2", false, "Bookmark[A[a1 A2[x]] m B]"},
      {"m", "m", false, "Bookmark[A[a1 A2[x]] m B]"},
      {"Bookmark", "m", false, "Bookmark[A[a1 A2[x]] m B]"},
  };
  for (const auto& c : cases) {
    BookmarkTree t = Edit(slots);
    const BookmarkTree::NodeId target =
        std::string(c.target) == "Bookmark" ? BookmarkTree::kRoot : Node(t, c.target);
    const BookmarkTree::NodeId dragged =
        std::string(c.dragged) == "Bookmark" ? BookmarkTree::kRoot : Node(t, c.dragged);
    // The cases show the placements. A folder target (A, B) or the root takes the node as its
    // first child. A mail target (x, a1) takes it just above that mail, under the mail's parent.
    // Dropping onto itself, into its own branch, or dragging the root fails and leaves the shape
    // as it was.
    EXPECT_EQ(t.Drop(dragged, target), c.dropped) << c.dragged << " on " << c.target;
    EXPECT_EQ(Shape(t), c.shape) << c.dragged << " on " << c.target;
  }
  // The only child of a folder stays when no slot is free.
  BookmarkArray full = FullStore();
  full[0] = Folder("F", 1);
  full[1].Level = 2;
  BookmarkTree t = Edit(full);
  EXPECT_FALSE(t.Drop(Node(t, "m1"), Node(t, "m5")));
  // The reverse drop puts m5 above m1 inside F, so F keeps a child and no slot is needed.
  EXPECT_TRUE(t.Drop(Node(t, "m5"), Node(t, "m1")));
}

TEST(BookmarkTree, ChoosingAFolderEditsNothing) {
  BookmarkTree t(kWork, true, kDefaults, "Bookmark");
  const BookmarkTree::NodeId work = Node(t, "Work");
  EXPECT_FALSE(t.CanErase(work));
  EXPECT_FALSE(t.CanJump(work));
  EXPECT_FALSE(t.AcceptsDrop(work, BookmarkTree::kRoot));
  EXPECT_FALSE(t.Rename(work, "New"));
  EXPECT_EQ(t.NewFolder(BookmarkTree::kRoot, "X"), BookmarkTree::kNone);
  // FindSlot maps slot 0 to Work's node and -1 to the root, even in choosing mode.
  EXPECT_EQ(t.FindSlot(0), work);
  EXPECT_EQ(t.FindSlot(-1), BookmarkTree::kRoot);
}

TEST(BookmarkTree, SelectionEnablesTheCommandsAndImagesFollowTheSlot) {
  BookmarkTree t = Edit(kWork);
  const BookmarkTree::NodeId work = Node(t, "Work"), a = Node(t, "a");
  EXPECT_TRUE(t.CanErase(work));
  EXPECT_TRUE(t.CanRename(work));
  EXPECT_FALSE(t.CanJump(work));
  EXPECT_TRUE(t.CanJump(a));
  EXPECT_FALSE(t.CanErase(BookmarkTree::kRoot));
  EXPECT_FALSE(t.CanRename(BookmarkTree::kRoot));
  EXPECT_EQ(t.Image(BookmarkTree::kRoot), kImgBookmarkRoot);
  EXPECT_EQ(t.SelectedImage(work), kImgBookmarkFolderOpen);
  EXPECT_EQ(t.SelectedImage(a), kImgBookmarkMailSelected);
  // SlotOf gives write access to the node's bookmark, so the emptied date is what Image,
  // SelectedImage and Result see from here on.
  t.SlotOf(a).Date.clear();
  EXPECT_EQ(t.Image(a), kImgBookmarkUnresolved);
  EXPECT_EQ(t.SelectedImage(a), kImgBookmarkUnresolved);
  EXPECT_EQ(t.Result()[1].Date, "");  // OK keeps the emptied date
  // Renaming keeps the typed name; an empty name changes nothing.
  EXPECT_TRUE(t.Rename(work, "Job"));
  EXPECT_FALSE(t.Rename(Node(t, "Job"), ""));
  // Only folders take a new name in these checks; a mail does not.
  EXPECT_FALSE(t.Rename(a, "x"));
  EXPECT_EQ(t.Result()[0].Folder, "\\\\Job");
  // The root never collapses.
  t.CollapseAll();
  EXPECT_TRUE(t.Expanded(BookmarkTree::kRoot));
  // CollapseAll still collapses every other node, such as Job.
  EXPECT_FALSE(t.Expanded(Node(t, "Job")));
}

}  // namespace
}  // namespace retracer
