// What the preferences dialog shows and stores: its key list, the key codes of its rows, and stored values
// brought into the ranges of its controls.
#include <gtest/gtest.h>

#include <set>

#include "preferences/setting.h"

namespace retracer {
namespace {

TEST(PreferencesKeyList, NinetyKeysInTheirOrderEachCodeOnce) {
  std::set<TKeyCode> codes(std::begin(kKeyCodes), std::end(kKeyCodes));
  EXPECT_EQ(codes.size(), static_cast<size_t>(kKeyListCount));
  struct Entry {
    int index;
    const char* name;
    TKeyCode code;
  } entries[] = {
      {0, "(none)", 0},     {1, "BackSpace", 0x08}, {14, "Delete", 0x2E}, {15, "0", 0x30},   {24, "9", 0x39},
      {25, "A", 0x41},      {50, "Z", 0x5A},        {51, "-", 0xBD},      {53, "\\", 0xDC},  {58, ":", 0xBA},
      {62, "_", 0xE2},      {63, "Num0", 0x60},     {73, "Num/", 0x6F},   {77, "Num.", 0x6E}, {78, "F1", 0x70},
      {89, "F12", 0x7B},
  };
  for (const Entry& e : entries) {
    EXPECT_STREQ(kKeyNames[e.index], e.name) << e.index;
    EXPECT_EQ(kKeyCodes[e.index], e.code) << e.index;
  }
}

TEST(PreferencesKeyRows, ARowShowsItsKeyAndStoresItWithTheModifiersChecked) {
  EXPECT_EQ(KeyListIndex(0x125), 9);   // Alt+Left
  EXPECT_EQ(KeyListIndex(0x170), 78);  // Alt+F1
  EXPECT_EQ(KeyListIndex(0), 0);
  EXPECT_EQ(KeyListIndex(0x1AD), -1);  // a key the list lacks
  EXPECT_EQ(ComposeKeyCode(9, true, false, false, 0), 0x125);
  EXPECT_EQ(ComposeKeyCode(78, true, true, true, 0), 0x770);
  // "(none)" stores no key with whatever modifier boxes stay checked (they are only disabled).
  EXPECT_EQ(ComposeKeyCode(0, true, false, false, 0x127), 0x100);
  // A box with no item shown keeps the row's key; the modifiers are those checked now.
  EXPECT_EQ(ComposeKeyCode(-1, false, true, false, 0x1AD), 0x2AD);
}

TEST(PreferencesTimeFields, TextIsBroughtToTheFieldsBounds) {
  struct Case {
    const char* text;
    int max;
    int value;
  } cases[] = {{"30", 23, 23}, {"7", 23, 7}, {"", 59, 0}, {"abc", 59, 0}, {"-5", 59, 0}, {"99999999999", 59, 59}, {"12x", 23, 0}};
  for (const Case& c : cases) EXPECT_EQ(SpinValue(c.text, 0, c.max), c.value) << c.text;
}

TEST(PreferencesShownSettings, StoredValuesOutsideTheControlsRangesAreBroughtIntoRange) {
  TRetracerSettings stored;
  stored.Position = 3;
  stored.NoScroll = -2;
  stored.AlwaysStay = 7;
  stored.AutoChangeStartHour = 25;
  stored.AutoChangeStartMinute = -1;
  stored.AutoChangeEndHour = 8;
  stored.AutoChangeEndMinute = 60;
  stored.Keys[9] = 0x1234;
  TRetracerSettings shown = ShownSettings(stored);
  EXPECT_EQ(shown.Position, 2);
  EXPECT_EQ(shown.NoScroll, -1);
  EXPECT_EQ(shown.AlwaysStay, 1);
  EXPECT_EQ(shown.AutoChangeStartHour, 23);
  EXPECT_EQ(shown.AutoChangeStartMinute, 0);
  EXPECT_EQ(shown.AutoChangeEndHour, 8);
  EXPECT_EQ(shown.AutoChangeEndMinute, 59);
  EXPECT_EQ(shown.Keys, stored.Keys);

  stored.Position = -4;
  EXPECT_EQ(ShownSettings(stored).Position, -1);
}

TEST(PreferencesShownSettings, ADependentOptionOfThreadCorrectionShowsOffWhileThreadCorrectionIsOff) {
  TRetracerSettings stored;
  stored.UseThreadNoDialog = stored.UseRepairDate = stored.UseEditProperty = true;
  stored.UseThreadRepair = false;
  const TRetracerSettings off = ShownSettings(stored);
  EXPECT_FALSE(off.UseThreadNoDialog || off.UseRepairDate || off.UseEditProperty);
  stored.UseThreadRepair = true;
  const TRetracerSettings on = ShownSettings(stored);
  EXPECT_TRUE(on.UseThreadNoDialog && on.UseRepairDate && on.UseEditProperty);
}

}  // namespace
}  // namespace retracer
