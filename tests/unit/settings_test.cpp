// Loading, upgrading and saving the settings file.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

#include "app/settings.h"
#include "core/file_ops.h"
#include "host/list_date.h"
#include "support/temp_folder.h"

namespace retracer {
namespace {

// Builds an upgrade context from a zone bias in minutes; usDaylight adds a daylight bias of -60
// and the two change dates. List dates are parsed with the English locale but a yyyy/MM/dd short
// date, the form that the bookmark dates below use.
SettingsUpgradeContext Context(int bias, bool usDaylight = false) {
  SettingsUpgradeContext c;
  c.zone.bias = bias;
  if (usDaylight) {
    c.zone.daylightBias = -60;
    c.zone.daylightDate = {0, 3, 0, 2, 2};
    c.zone.standardDate = {0, 11, 0, 1, 2};
  }
  ListDateLocale locale = ListDateLocale::English();
  locale.shortDateFormat = "yyyy/MM/dd";
  c.parseListDate = [locale](std::string_view text) { return ParseListDate(text, locale); };
  return c;
}

// What ReadSettings fills: the settings record and the bookmark slots.
struct Loaded {
  TRetracerSettings settings;
  BookmarkArray bookmarks;
};

// Parses the text as an ini file and reads it. The default context has bias -540, the Tokyo case
// of the date tests.
Loaded Load(const std::string& text, const SettingsUpgradeContext& context = Context(-540)) {
  Loaded l;
  ReadSettings(IniFile::Parse(text), context, l.settings, l.bookmarks);
  return l;
}

// Fills the slots from the front in order and leaves the rest zero, so Keys({65}) binds slot 0
// only.
KeySlots Keys(std::initializer_list<TKeyCode> first) {
  KeySlots k{};
  std::copy(first.begin(), first.end(), k.begin());
  return k;
}

// Each case loads one file and compares every key slot. No file or no Version gives the
// new-installation bindings. Version 2810 gets 0x170 in the help slot although it stored 0 there,
// while 2990 keeps it unbound. Before 2800, the dotted 2.3 included, the Key and ThreadKey entries
// choose bindings that replace the stored slots, and an unknown scheme keeps them. 0x10041 keeps
// only its low 16 bits, 0x41.
TEST(Settings, KeyBindingsByStoredVersion) {
  struct Case {
    const char* what;
    const char* file;
    KeySlots keys;
  } cases[] = {
      {"new installation", "", Keys({0x125, 0x127, 0x525, 0, 0, 0, 0x170})},
      {"file without a version", "[Retracer]\nKey0=1\n", Keys({0x125, 0x127, 0x525, 0, 0, 0, 0x170})},
      {"2990 with Help stored unbound", "[Retracer]\nVersion=2990\nKey6=0\n", Keys({0x125, 0x127, 0x525})},
      {"2810 gets Alt+F1", "[Retracer]\nVersion=2810\nKey6=0\nKey0=65\n", Keys({65, 0x127, 0x525, 0, 0, 0, 0x170})},
      {"before 2800, scheme 2 and thread key 3",
       "[Retracer]\nVersion=2700\nKey=2\nThreadKey=3\nKey0=1\nKey1=2\nKey2=3\n",
       Keys({0x325, 0x327, 0x725, 0, 0, 0x643, 0x170})},
      {"before 2800, scheme 1 and thread key 5", "[Retracer]\nVersion=2.3\nKey=1\nThreadKey=5\nKey0=9\n",
       Keys({0x125, 0x127, 0x525, 0, 0, 0x343, 0x170})},
      {"before 2800, unknown scheme keeps the slots", "[Retracer]\nVersion=2400\nKey=7\nThreadKey=9\nKey0=9\n",
       Keys({9, 0x127, 0x525, 0, 0, 0, 0x170})},
      {"values are cut to 16 bits and slot 9 is loaded", "[Retracer]\nVersion=3000\nKey3=0x10041\nKey9=368\n",
       Keys({0x125, 0x127, 0x525, 0x41, 0, 0, 0, 0, 0, 368})},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.file).settings.Keys, c.keys) << c.what;
}

// "abc" doesn't read as a number, so Position keeps its default. 0x200 reads as hex, 512, and 5
// reads as true. A file with no Version also gets 0x170 in the help slot, which the record's
// defaults lack, and the empty bookmark slot 0 reads with Level -1.
TEST(Settings, DefaultsAndValuesThatDoNotReadAsNumbers) {
  const Loaded l = Load("[Retracer]\nPosition=abc\nBookmarkWindowWidth=0x200\nUseThreadRepair=5\nPosX=-20\n");
  TRetracerSettings expected;
  expected.BookmarkWindowWidth = 512;
  expected.UseThreadRepair = true;
  expected.PosX = -20;
  expected.Keys[kcHelp] = 0x170;
  EXPECT_EQ(l.settings, expected);
  EXPECT_EQ(l.bookmarks[0].Level, -1);
}

TEST(Settings, SaveWritesEveryKeyButNeverSlotsSevenToFifteenOrTheLegacyKeys) {
  // The file has no Version, so loading it takes scheme 2 and thread key 3: 0x325, 0x327 and 0x725
  // in slots 0 to 2 and 0x643 in slot 5, written as Key0=805, Key1=807, Key2=1829 and Key5=1603.
  // Slot 9 is cleared in the record, yet Key9=368 stays in the file, because slots 7 to 15 are
  // never written. Key, ThreadKey and the unknown Mine entry stay where they stood, and the
  // written values follow them.
  IniFile ini = IniFile::Parse("[Retracer]\r\nKey9=368\r\nKey=2\r\nThreadKey=3\r\nMine=x\r\n[Foreign]\r\na=1\r\n");
  Loaded l = Load(ini.Serialize());
  l.settings.Keys[9] = 0;
  l.settings.Keys[3] = 0x141;
  WriteSettings(ini, l.settings, l.bookmarks, "3000", 10, 20);
  const std::string text = ini.Serialize();
  EXPECT_NE(text.find("Key9=368\r\nKey=2\r\nThreadKey=3\r\nMine=x\r\nPosX=10\r\nPosY=20\r\nLock=0\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("UseEditProperty=0\r\nVersion=3000\r\nKey0=805\r\nKey1=807\r\nKey2=1829\r\nKey3=321\r\n"
                      "Key4=0\r\nKey5=1603\r\nKey6=368\r\n[Foreign]\r\na=1\r\n"),
            std::string::npos)
      << text;
  // No slot from 7 up is added to the file either.
  EXPECT_EQ(text.find("Key7"), std::string::npos);
}

TEST(Settings, EveryValueOfTheRecordSurvivesASaveAndALoad) {
  // Every field off its default, set by hand: a field the key table forgets comes back at its default, and
  // two keys bound to one field give one of them the other's value.
  TRetracerSettings s;
  s.PosX = 11, s.PosY = 12, s.Lock = true, s.Position = 2, s.NoScroll = 1, s.AlwaysStay = 1;
  s.UseThreadRepair = true, s.UseThreadNoDialog = true, s.UseAutoChange = true;
  s.AutoChangeStartHour = 21, s.AutoChangeStartMinute = 22, s.AutoChangeEndHour = 5, s.AutoChangeEndMinute = 6;
  s.BookmarkShowAccount = false, s.BookmarkShowFolder = true, s.AutoDeleteRBKFile = true, s.UseRepairDate = true;
  s.BookmarkWindowWidth = 400, s.BookmarkWindowHeight = 300, s.MouseWheel = true, s.UseEditProperty = true;
  s.Keys = Keys({0x141, 0x142, 0x143, 0x144, 0x145, 0x146, 0x147});
  IniFile ini;
  // The record's own PosX and PosY are passed as the position to write, so the record loaded back
  // has to match them.
  WriteSettings(ini, s, BookmarkArray{}, "3000", s.PosX, s.PosY);
  EXPECT_EQ(Load(ini.Serialize()).settings, s) << ini.Serialize();
}

TEST(Settings, ANegativeRestoredPositionLeavesPosXAndPosY) {
  // Either coordinate below zero keeps both stored values, 100 and 200.
  for (auto [left, top] : {std::pair{-5, 10}, std::pair{10, -1}}) {
    IniFile ini = IniFile::Parse("[Retracer]\r\nPosX=100\r\nPosY=200\r\n");
    WriteSettings(ini, TRetracerSettings{}, BookmarkArray{}, "3000", left, top);
    EXPECT_EQ(ini.ReadInteger("Retracer", "PosX", 0), 100);
    EXPECT_EQ(ini.ReadInteger("Retracer", "PosY", 0), 200);
  }
}

TEST(Settings, EmptyBookmarkSlotsAreErasedAndForeignSectionsStay) {
  // Slot 1 reads as folder \A\B. Setting its Level to -1 makes the write erase section 1, while
  // slot 0, the Mine section and section 300 are left in place.
  IniFile ini = IniFile::Parse(
      "[0]\r\nFolder=\\\\Work\r\nLevel=1\r\n[1]\r\nFolder=\\A\\B\r\nLevel=2\r\n[Mine]\r\nk=v\r\n[300]\r\nLevel=1\r\n");
  Loaded l = Load(ini.Serialize());
  ASSERT_EQ(l.bookmarks[1].Folder, "\\A\\B");
  l.bookmarks[1].Level = -1;
  // A filled slot 2 with its date already in the number form, which a file saved as version 3000
  // reads back unchanged.
  l.bookmarks[2] = {"\\X\\Y", "Hello", "1049458020@1234", "me@example.com", 1};
  WriteSettings(ini, l.settings, l.bookmarks, "3000", 0, 0);
  EXPECT_FALSE(ini.SectionExists("1"));
  EXPECT_TRUE(ini.SectionExists("0"));
  EXPECT_TRUE(ini.SectionExists("Mine"));
  EXPECT_TRUE(ini.SectionExists("300"));

  Loaded again = Load(ini.Serialize());
  // Slot 0 comes back with only its folder and level, and its other fields read empty.
  EXPECT_EQ(again.bookmarks[0], (BookmarkEntry{"\\\\Work", "", "", "", 1}));
  EXPECT_EQ(again.bookmarks[1].Level, -1);
  EXPECT_EQ(again.bookmarks[2], l.bookmarks[2]);
}

TEST(Settings, OldBookmarkDatesAreUpgraded) {
  // Each case writes bookmark slot 4 with Level 0 under a given Version and zone, then checks the
  // date and level read back. With no version or 2.3, the date text becomes its number form and
  // keeps the part after the separator, whether that is a comma or "@". 2400 keeps the text but
  // sets Level 1, and 3000 changes neither.
  struct Case {
    const char* what;
    const char* version;  // nullptr: no Version key
    const char* date;
    SettingsUpgradeContext context;
    const char* expectedDate;
    int expectedLevel;
  } cases[] = {
      {"no version, comma form, Tokyo", nullptr, "2003/04/05 06:07,1234", Context(-540), "1049458020@1234", 1},
      {"2.3, at form, Tokyo", "2.3", "2003/04/05 06:07@1234", Context(-540), "1049458020@1234", 1},
      {"2.3, summer in a daylight zone", "2.3", "2003/07/04 12:00@77", Context(300, true), "1057352400@77", 1},
      {"2.3, winter in a daylight zone", "2.3", "2003/01/04 02:00@77", Context(300, true), "1041681600@77", 1},
      {"2400 only sets the level", "2400", "2003/04/05 06:07@1", Context(-540), "2003/04/05 06:07@1", 1},
      {"current version leaves it", "3000", "2003/04/05 06:07@1", Context(-540), "2003/04/05 06:07@1", 0},
      {"unparsable text converts 0.1", "2.3", "garbage@5", Context(0), "-2209152960@5", 1},
  };
  for (const Case& c : cases) {
    std::string file = "[Retracer]\n";
    if (c.version) file += std::string("Version=") + c.version + "\n";
    file += std::string("[4]\nFolder=\\A\\B\nDate=") + c.date + "\nLevel=0\n";
    const Loaded l = Load(file, c.context);
    EXPECT_EQ(l.bookmarks[4].Date, c.expectedDate) << c.what;
    EXPECT_EQ(l.bookmarks[4].Level, c.expectedLevel) << c.what;
  }
}

TEST(Settings, StoreReplacesTheFileWholeAndReportsAFailedWrite) {
  // The folder under the temporary directory is named by the run's random seed and is never
  // created, so creating the file in it fails.
  const std::string dir = fs::TempDirectory() + "retracer-settings-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "/";
  const std::string path = dir + "RETRACER.ini";
  EXPECT_THROW(
      {
        try {
          // The message has to name the path. The rethrow lets EXPECT_THROW see the exception's
          // type.
          StoreIniFile(path, IniFile::Parse("[a]\r\n"));
        } catch (const std::runtime_error& e) {
          EXPECT_EQ(std::string(e.what()), "Cannot create file " + path);
          throw;
        }
      },
      std::runtime_error);
  // The failed store leaves no file at the path, so loading it gives an empty ini.
  EXPECT_TRUE(LoadIniFile(path).Serialize().empty());
}

// A settings file the user made read-only: the save is refused with the message a write that fails gets, and
// the file keeps its text and its attribute, on every system the program runs on.
TEST(Settings, AReadOnlyFileIsNeverWrittenOver) {
  testing::TempFolder folder;
  const std::string path = folder / "RETRACER.ini";
  StoreIniFile(path, IniFile::Parse("[Retracer]\r\nPosX=1\r\n"));
  // The attribute is set only after the first store has written the file.
  testing::SetReadOnly(path, true);
  IniFile ini = LoadIniFile(path);
  ini.WriteInteger("Retracer", "PosX", 2);
  try {
    StoreIniFile(path, ini);
    ADD_FAILURE() << "a read-only file was written";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file " + path);
  }
  EXPECT_TRUE(fs::IsReadOnly(path));
  // No temporary copy is left beside the file.
  EXPECT_FALSE(fs::Exists(path + ".tmp"));
  EXPECT_EQ(LoadIniFile(path).ReadInteger("Retracer", "PosX", 0), 1);
  // The seam itself refuses to replace it, as Windows does.
  StoreIniFile(folder / "other.ini", ini);
  // Fails on the read-only target, and the stored value stays 1.
  EXPECT_FALSE(fs::MoveReplace(folder / "other.ini", path));
  EXPECT_EQ(LoadIniFile(path).ReadInteger("Retracer", "PosX", 0), 1);
  // Clears the attribute again before the TempFolder goes out of scope.
  testing::SetReadOnly(path, false);
}

}  // namespace
}  // namespace retracer
