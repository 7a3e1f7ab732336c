// Reading, upgrading and writing the settings file.
#include "app/settings.h"

#include <climits>
#include <cstdio>
#include <stdexcept>

#include "core/file_ops.h"
#include "core/text.h"

namespace retracer {
namespace {

// Short alias for the section that every key of the record is read from and written to.
constexpr const char* S = kSettingsSection;
// Bounds for integers the preferences dialog leaves free: the whole int32_t range.
constexpr int32_t kLowest = INT32_MIN, kHighest = INT32_MAX;  // no range of its own
// WriteSettings writes the first two table entries from the window's restored place rather than
// from the record, so these two must stay at the head of kSettingsKeys.
constexpr size_t kPositionKeys = 2;  // "PosX" and "PosY" lead the table

// Bookmark slot n lives in a section named by its decimal number: slot 12 is section "12".
std::string SlotSection(int slot) { return std::to_string(slot); }
// Key slot n is stored under "Key" followed by its number: slot 3 is "Key3".
std::string KeyName(int slot) { return "Key" + std::to_string(slot); }

// Old bookmark dates: "list date,size" (no version) and "list date@size" (2.3) become "seconds@size".
void UpgradeBookmarkDates(const std::string& version, const SettingsUpgradeContext& context,
                          BookmarkArray& bookmarks) {
  // Files with no version joined date and size with a comma; turning it into '@' lets the next
  // step treat them like 2.3 files.
  if (version.empty()) {
    for (BookmarkEntry& b : bookmarks) {
      const size_t comma = b.Date.find(',');
      if (comma != std::string::npos) b.Date[comma] = '@';
    }
  }
  // "<list date>@<size>" becomes "<seconds>@<size>": the part before '@' is parsed as a local time
  // and converted, and everything from '@' on is kept. Without a parser, or with no '@', the date
  // stays as it is.
  if (version.empty() || version == "2.3") {
    for (BookmarkEntry& b : bookmarks) {
      const size_t at = b.Date.find('@');
      if (at != std::string::npos && context.parseListDate) {
        const DateTime local = context.parseListDate(std::string_view(b.Date).substr(0, at));
        // In a zone whose offset the host's conversion cannot express the date is left as it stands.
        if (const std::optional<int64_t> seconds = LocalToIndexTime(context.zone, local))
          b.Date = std::to_string(*seconds) + b.Date.substr(at);
      }
    }
  }
  // A slot holding a date gets level 1; a slot with an empty date keeps the level it was read
  // with, so an unused slot at -1 is still erased on the next write.
  if (version.empty() || version == "2.3" || version == "2400") {
    for (BookmarkEntry& b : bookmarks)
      if (!b.Date.empty()) b.Level = 1;
  }
}

// The steps add up: a file older than 2800 gets both the legacy mapping and the help key, while a
// file from 2800 to 2819 gets only the help key.
void UpgradeKeys(int64_t version, int32_t legacyKey, int32_t legacyThreadKey, KeySlots& keys) {
  if (version < 2800) {
    // ReadSettings defaults the legacy "Key" to 1, so a file without it gets this first mapping;
    // any value other than 1 or 2 leaves the slots as read.
    if (legacyKey == 1) {
      keys[kcBack] = 0x125, keys[kcNext] = 0x127, keys[kcReferenceJump] = 0x525;
    } else if (legacyKey == 2) {
      keys[kcBack] = 0x325, keys[kcNext] = 0x327, keys[kcReferenceJump] = 0x725;
    }
    // legacyThreadKey 1 to 5 picks an entry of this table; 0, the default, and every other value
    // leave the slot as read.
    static const TKeyCode kThreadKeys[] = {0x320, 0x658, 0x643, 0x358, 0x343};
    if (legacyThreadKey >= 1 && legacyThreadKey <= 5) keys[kcThreadCorrection] = kThreadKeys[legacyThreadKey - 1];
  }
  // Replaces whatever the help slot held in files older than 2820.
  if (version < 2820) keys[kcHelp] = 0x170;  // Alt+F1
}

}  // namespace

// Each entry sets exactly one of `integer` and `flag` and leaves the other null; the loops in
// ReadSettings and WriteSettings test both.
const SettingsKey kSettingsKeys[kSettingsKeyCount] = {
    {"PosX", &TRetracerSettings::PosX, nullptr, kLowest, kHighest},
    {"PosY", &TRetracerSettings::PosY, nullptr, kLowest, kHighest},
    {"Lock", nullptr, &TRetracerSettings::Lock, 0, 1},
    {"Position", &TRetracerSettings::Position, nullptr, 0, 2},
    {"NoScroll", &TRetracerSettings::NoScroll, nullptr, 0, 1},
    {"AlwaysStay", &TRetracerSettings::AlwaysStay, nullptr, 0, 1},
    {"UseThreadRepair", nullptr, &TRetracerSettings::UseThreadRepair, 0, 1},
    {"UseThreadNoDialog", nullptr, &TRetracerSettings::UseThreadNoDialog, 0, 1},
    {"UseAutoChange", nullptr, &TRetracerSettings::UseAutoChange, 0, 1},
    {"AutoChangeStartHour", &TRetracerSettings::AutoChangeStartHour, nullptr, 0, 23},
    {"AutoChangeStartMinute", &TRetracerSettings::AutoChangeStartMinute, nullptr, 0, 59},
    {"AutoChangeEndHour", &TRetracerSettings::AutoChangeEndHour, nullptr, 0, 23},
    {"AutoChangeEndMinute", &TRetracerSettings::AutoChangeEndMinute, nullptr, 0, 59},
    {"BookmarkShowAccount", nullptr, &TRetracerSettings::BookmarkShowAccount, 0, 1},
    {"BookmarkShowFolder", nullptr, &TRetracerSettings::BookmarkShowFolder, 0, 1},
    {"AutoDeleteRBKFile", nullptr, &TRetracerSettings::AutoDeleteRBKFile, 0, 1},
    {"UseRepairDate", nullptr, &TRetracerSettings::UseRepairDate, 0, 1},
    {"BookmarkWindowWidth", &TRetracerSettings::BookmarkWindowWidth, nullptr, kLowest, kHighest},
    {"BookmarkWindowHeight", &TRetracerSettings::BookmarkWindowHeight, nullptr, kLowest, kHighest},
    {"MouseWheel", nullptr, &TRetracerSettings::MouseWheel, 0, 1},
    {"UseEditProperty", nullptr, &TRetracerSettings::UseEditProperty, 0, 1},
};

std::string VersionText(int major, int minor, int release, int build) {
  return std::to_string(major) + std::to_string(minor) + std::to_string(release) + std::to_string(build);
}

void ReadSettings(const IniFile& ini, const SettingsUpgradeContext& context, TRetracerSettings& settings,
                  BookmarkArray& bookmarks) {
  // A default-built record supplies the fallback for each key the file lacks.
  const TRetracerSettings d;
  TRetracerSettings& s = settings;
  for (const SettingsKey& k : kSettingsKeys) {
    if (k.integer) s.*k.integer = ini.ReadInteger(S, k.name, d.*k.integer);
    if (k.flag) s.*k.flag = ini.ReadBool(S, k.name, d.*k.flag);
  }
  // Read only to drive UpgradeKeys; neither is kept in the record.
  const int32_t legacyKey = ini.ReadInteger(S, "Key", 1);
  const int32_t legacyThreadKey = ini.ReadInteger(S, "ThreadKey", 0);
  const std::string version = ini.ReadString(S, "Version", "");
  // Every slot up to kKeySlotCount is read, although only kSavedKeySlots are written. Only the low
  // 16 bits are kept: 0x10125 is read as 0x125.
  for (int slot = 0; slot < kKeySlotCount; ++slot)
    s.Keys[slot] = static_cast<TKeyCode>(ini.ReadInteger(S, KeyName(slot), d.Keys[slot]) & 0xFFFF);

  // A missing section reads as empty strings and Level -1, the mark WriteSettings uses to erase
  // the section.
  for (int slot = 0; slot < kBookmarkSlots; ++slot) {
    const std::string section = SlotSection(slot);
    BookmarkEntry& b = bookmarks[slot];
    b.Folder = ini.ReadString(section, "Folder", "");
    b.Subject = ini.ReadString(section, "Subject", "");
    b.Date = ini.ReadString(section, "Date", "");
    b.From = ini.ReadString(section, "From", "");
    b.Level = ini.ReadInteger(section, "Level", -1);
  }

  // The upgrades run only after everything is read, since they rewrite the bookmarks and keys that
  // were just filled.
  UpgradeBookmarkDates(version, context, bookmarks);
  // An empty version that does not parse as a decimal counts as 0, so every step of UpgradeKeys
  // applies.
  UpgradeKeys(ParseDecimal(version).value_or(0), legacyKey, legacyThreadKey, s.Keys);
}

void WriteSettings(IniFile& ini, const TRetracerSettings& s, const BookmarkArray& bookmarks,
                   std::string_view versionText, int32_t restoredLeft, int32_t restoredTop) {
  // When either coordinate is negative, the PosX and PosY already in the file stay untouched.
  if (restoredLeft >= 0 && restoredTop >= 0) {
    const int32_t position[kPositionKeys] = {restoredLeft, restoredTop};
    for (size_t i = 0; i < kPositionKeys; ++i) ini.WriteInteger(S, kSettingsKeys[i].name, position[i]);
  }
  // Starts past the position entries, so the record's own PosX and PosY are never written here.
  for (size_t i = kPositionKeys; i < kSettingsKeyCount; ++i) {
    const SettingsKey& k = kSettingsKeys[i];
    if (k.integer) ini.WriteInteger(S, k.name, s.*k.integer);
    if (k.flag) ini.WriteBool(S, k.name, s.*k.flag);
  }
  // With the running version stored, the next read skips the upgrade steps meant for older
  // versions.
  ini.WriteString(S, "Version", versionText);
  // Slots from kSavedKeySlots on keep whatever the file already holds.
  for (int slot = 0; slot < kSavedKeySlots; ++slot) ini.WriteInteger(S, KeyName(slot), s.Keys[slot]);

  for (int slot = 0; slot < kBookmarkSlots; ++slot) {
    const std::string section = SlotSection(slot);
    const BookmarkEntry& b = bookmarks[slot];
    // A negative level marks an unused slot; its whole section is removed so that no stale values
    // remain.
    if (b.Level < 0) {
      ini.EraseSection(section);
      continue;
    }
    ini.WriteString(section, "Folder", b.Folder);
    ini.WriteString(section, "Subject", b.Subject);
    ini.WriteString(section, "Date", b.Date);
    ini.WriteString(section, "From", b.From);
    ini.WriteInteger(section, "Level", b.Level);
  }
}

// A missing file gives an empty IniFile, but an existing file that cannot be opened or read
// throws.
IniFile LoadIniFile(const std::string& path) {
  if (!fs::Exists(path)) return IniFile();
  std::FILE* f = fs::Open(path, "rb");
  if (!f) throw std::runtime_error("Cannot open file " + path);
  std::string text;
  char buffer[16384];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) throw std::runtime_error("Cannot open file " + path);
  return IniFile::Parse(text);
}

void StoreIniFile(const std::string& path, const IniFile& ini) {
  const std::string text = ini.Serialize();
  const std::string temp = path + ".tmp";
  // A file the user made read-only is not written over (nor is a copy of it left beside it).
  std::FILE* f = fs::IsReadOnly(path) ? nullptr : fs::Open(temp, "wb");
  // False when the file is read-only or the temporary could not be opened; no temporary exists
  // then, so there is nothing to remove.
  bool ok = f != nullptr;
  if (ok) {
    ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Each call is placed before `&& ok`, so the flush and the close still run after an earlier
    // failure and the handle is always closed.
    ok = fs::FlushToDisk(f) && ok;
    ok = std::fclose(f) == 0 && ok;
    // The move is tried only when everything before it succeeded, so a partly written temporary
    // never replaces the file.
    ok = ok && fs::MoveReplace(temp, path);
    // On any failure the temporary is removed and the original file is left as it was.
    if (!ok) fs::Remove(temp);
  }
  if (!ok) throw std::runtime_error("Cannot create file " + path);
}

}  // namespace retracer
