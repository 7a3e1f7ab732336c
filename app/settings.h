// The program's settings record and its bookmark slots as the settings file holds them: reading with the
// upgrade of values older versions wrote, and writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/ini_file.h"
#include "core/date_time.h"
#include "core/key_code.h"
#include "core/zone_time.h"
#include "navigation/bookmark_entry.h"

namespace retracer {

inline constexpr char kSettingsSection[] = "Retracer";

struct TRetracerSettings {
  int32_t PosX = 0;
  int32_t PosY = 0;
  bool Lock = false;
  int32_t Position = 1;  // 0 free, 1 beside the host's first toolbar, 2 beside its "MAILINFO" button
  int32_t NoScroll = 0;
  int32_t AlwaysStay = 0;
  bool UseThreadRepair = false;
  bool UseThreadNoDialog = false;
  bool UseAutoChange = false;
  int32_t AutoChangeStartHour = 23;
  int32_t AutoChangeStartMinute = 0;
  int32_t AutoChangeEndHour = 8;
  int32_t AutoChangeEndMinute = 0;
  bool BookmarkShowAccount = true;
  bool BookmarkShowFolder = false;
  bool AutoDeleteRBKFile = false;
  bool UseRepairDate = false;
  int32_t BookmarkWindowWidth = 350;
  int32_t BookmarkWindowHeight = 236;
  bool MouseWheel = false;
  bool UseEditProperty = false;
  KeySlots Keys = {0x125, 0x127, 0x525};  // Alt+Left, Alt+Right, Alt+Shift+Left; the rest unbound

  friend bool operator==(const TRetracerSettings&, const TRetracerSettings&) = default;
};

// One value of section "Retracer": its key, the field that holds it, and the range the preferences dialog
// keeps it in. The table below serves reading, writing and the preferences dialog.
struct SettingsKey {
  const char* name;
  int32_t TRetracerSettings::*integer;  // the field of an integer value, or null
  bool TRetracerSettings::*flag;        // the field of a boolean value, or null
  int32_t minimum, maximum;             // the range the preferences dialog allows (integers)
};

// Every key the program writes, in the order it writes them: "PosX" and "PosY" (written from the window's
// place rather than the record), then the rest. "Version", the key slots and the legacy keys are handled
// apart.
inline constexpr size_t kSettingsKeyCount = 21;
extern const SettingsKey kSettingsKeys[kSettingsKeyCount];

// What the upgrade of old bookmark dates needs: the local zone and the list date parser.
struct SettingsUpgradeContext {
  TimeZoneInfo zone;
  std::function<DateTime(std::string_view)> parseListDate;
};

// The version text: the four numbers of the file version run together (2.9.9.0 gives "2990").
std::string VersionText(int major, int minor, int release, int build);

// Reads section "Retracer" and the 257 bookmark sections and upgrades what older versions wrote. The file
// itself is not changed: the upgrade lives in memory until the next save.
void ReadSettings(const IniFile& ini, const SettingsUpgradeContext& context, TRetracerSettings& settings,
                  BookmarkArray& bookmarks);

// Writes the settings, the running version and the bookmarks. The position is written only when both its
// left and its top are 0 or more. Key slots 7 to 15 and the legacy keys are neither written nor removed.
void WriteSettings(IniFile& ini, const TRetracerSettings& settings, const BookmarkArray& bookmarks,
                   std::string_view versionText, int32_t restoredLeft, int32_t restoredTop);

// The whole settings file in memory; a missing or unreadable file reads as empty.
IniFile LoadIniFile(const std::string& path);
// Writes the file whole, through a temporary file beside it, so that a failure part-way never leaves a
// damaged file. Throws std::runtime_error("Cannot create file <path>") when it cannot be written.
void StoreIniFile(const std::string& path, const IniFile& ini);

}  // namespace retracer
