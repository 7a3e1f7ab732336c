// Reading, upgrading and writing the settings file.
#include "app/settings.h"

#include <cstdio>
#include <stdexcept>

#include "core/file_ops.h"
#include "core/text.h"

namespace retracer {
namespace {

constexpr const char* S = kSettingsSection;

std::string SlotSection(int slot) { return std::to_string(slot); }
std::string KeyName(int slot) { return "Key" + std::to_string(slot); }

// Old bookmark dates: "list date,size" (no version) and "list date@size" (2.3) become "seconds@size".
void UpgradeBookmarkDates(const std::string& version, const SettingsUpgradeContext& context,
                          BookmarkArray& bookmarks) {
  if (version.empty()) {
    for (BookmarkEntry& b : bookmarks) {
      const size_t comma = b.Date.find(',');
      if (comma != std::string::npos) b.Date[comma] = '@';
    }
  }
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
  if (version.empty() || version == "2.3" || version == "2400") {
    for (BookmarkEntry& b : bookmarks)
      if (!b.Date.empty()) b.Level = 1;
  }
}

void UpgradeKeys(int64_t version, int32_t legacyKey, int32_t legacyThreadKey, KeySlots& keys) {
  if (version < 2800) {
    if (legacyKey == 1) {
      keys[kcBack] = 0x125, keys[kcNext] = 0x127, keys[kcReferenceJump] = 0x525;
    } else if (legacyKey == 2) {
      keys[kcBack] = 0x325, keys[kcNext] = 0x327, keys[kcReferenceJump] = 0x725;
    }
    static const TKeyCode kThreadKeys[] = {0x320, 0x658, 0x643, 0x358, 0x343};
    if (legacyThreadKey >= 1 && legacyThreadKey <= 5) keys[kcThreadCorrection] = kThreadKeys[legacyThreadKey - 1];
  }
  if (version < 2820) keys[kcHelp] = 0x170;  // Alt+F1
}

}  // namespace

std::string VersionText(int major, int minor, int release, int build) {
  return std::to_string(major) + std::to_string(minor) + std::to_string(release) + std::to_string(build);
}

void ReadSettings(const IniFile& ini, const SettingsUpgradeContext& context, TRetracerSettings& settings,
                  BookmarkArray& bookmarks) {
  const TRetracerSettings d;
  TRetracerSettings& s = settings;
  s.PosX = ini.ReadInteger(S, "PosX", d.PosX);
  s.PosY = ini.ReadInteger(S, "PosY", d.PosY);
  s.Lock = ini.ReadBool(S, "Lock", d.Lock);
  s.Position = ini.ReadInteger(S, "Position", d.Position);
  const int32_t legacyKey = ini.ReadInteger(S, "Key", 1);
  s.NoScroll = ini.ReadInteger(S, "NoScroll", d.NoScroll);
  s.AlwaysStay = ini.ReadInteger(S, "AlwaysStay", d.AlwaysStay);
  s.UseThreadRepair = ini.ReadBool(S, "UseThreadRepair", d.UseThreadRepair);
  s.UseThreadNoDialog = ini.ReadBool(S, "UseThreadNoDialog", d.UseThreadNoDialog);
  const int32_t legacyThreadKey = ini.ReadInteger(S, "ThreadKey", 0);
  s.UseAutoChange = ini.ReadBool(S, "UseAutoChange", d.UseAutoChange);
  s.AutoChangeStartHour = ini.ReadInteger(S, "AutoChangeStartHour", d.AutoChangeStartHour);
  s.AutoChangeStartMinute = ini.ReadInteger(S, "AutoChangeStartMinute", d.AutoChangeStartMinute);
  s.AutoChangeEndHour = ini.ReadInteger(S, "AutoChangeEndHour", d.AutoChangeEndHour);
  s.AutoChangeEndMinute = ini.ReadInteger(S, "AutoChangeEndMinute", d.AutoChangeEndMinute);
  s.BookmarkShowAccount = ini.ReadBool(S, "BookmarkShowAccount", d.BookmarkShowAccount);
  s.BookmarkShowFolder = ini.ReadBool(S, "BookmarkShowFolder", d.BookmarkShowFolder);
  s.AutoDeleteRBKFile = ini.ReadBool(S, "AutoDeleteRBKFile", d.AutoDeleteRBKFile);
  s.UseRepairDate = ini.ReadBool(S, "UseRepairDate", d.UseRepairDate);
  s.BookmarkWindowWidth = ini.ReadInteger(S, "BookmarkWindowWidth", d.BookmarkWindowWidth);
  s.BookmarkWindowHeight = ini.ReadInteger(S, "BookmarkWindowHeight", d.BookmarkWindowHeight);
  s.MouseWheel = ini.ReadBool(S, "MouseWheel", d.MouseWheel);
  s.UseEditProperty = ini.ReadBool(S, "UseEditProperty", d.UseEditProperty);
  const std::string version = ini.ReadString(S, "Version", "");
  for (int slot = 0; slot < kKeySlotCount; ++slot)
    s.Keys[slot] = static_cast<TKeyCode>(ini.ReadInteger(S, KeyName(slot), d.Keys[slot]) & 0xFFFF);

  for (int slot = 0; slot < kBookmarkSlots; ++slot) {
    const std::string section = SlotSection(slot);
    BookmarkEntry& b = bookmarks[slot];
    b.Folder = ini.ReadString(section, "Folder", "");
    b.Subject = ini.ReadString(section, "Subject", "");
    b.Date = ini.ReadString(section, "Date", "");
    b.From = ini.ReadString(section, "From", "");
    b.Level = ini.ReadInteger(section, "Level", -1);
  }

  UpgradeBookmarkDates(version, context, bookmarks);
  UpgradeKeys(ParseDecimal(version).value_or(0), legacyKey, legacyThreadKey, s.Keys);
}

void WriteSettings(IniFile& ini, const TRetracerSettings& s, const BookmarkArray& bookmarks,
                   std::string_view versionText, int32_t restoredLeft, int32_t restoredTop) {
  if (restoredLeft >= 0 && restoredTop >= 0) {
    ini.WriteInteger(S, "PosX", restoredLeft);
    ini.WriteInteger(S, "PosY", restoredTop);
  }
  ini.WriteBool(S, "Lock", s.Lock);
  ini.WriteInteger(S, "Position", s.Position);
  ini.WriteInteger(S, "NoScroll", s.NoScroll);
  ini.WriteInteger(S, "AlwaysStay", s.AlwaysStay);
  ini.WriteBool(S, "UseThreadRepair", s.UseThreadRepair);
  ini.WriteBool(S, "UseThreadNoDialog", s.UseThreadNoDialog);
  ini.WriteBool(S, "UseAutoChange", s.UseAutoChange);
  ini.WriteInteger(S, "AutoChangeStartHour", s.AutoChangeStartHour);
  ini.WriteInteger(S, "AutoChangeStartMinute", s.AutoChangeStartMinute);
  ini.WriteInteger(S, "AutoChangeEndHour", s.AutoChangeEndHour);
  ini.WriteInteger(S, "AutoChangeEndMinute", s.AutoChangeEndMinute);
  ini.WriteBool(S, "BookmarkShowAccount", s.BookmarkShowAccount);
  ini.WriteBool(S, "BookmarkShowFolder", s.BookmarkShowFolder);
  ini.WriteBool(S, "AutoDeleteRBKFile", s.AutoDeleteRBKFile);
  ini.WriteBool(S, "UseRepairDate", s.UseRepairDate);
  ini.WriteInteger(S, "BookmarkWindowWidth", s.BookmarkWindowWidth);
  ini.WriteInteger(S, "BookmarkWindowHeight", s.BookmarkWindowHeight);
  ini.WriteBool(S, "MouseWheel", s.MouseWheel);
  ini.WriteBool(S, "UseEditProperty", s.UseEditProperty);
  ini.WriteString(S, "Version", versionText);
  for (int slot = 0; slot < kSavedKeySlots; ++slot) ini.WriteInteger(S, KeyName(slot), s.Keys[slot]);

  for (int slot = 0; slot < kBookmarkSlots; ++slot) {
    const std::string section = SlotSection(slot);
    const BookmarkEntry& b = bookmarks[slot];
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
  std::FILE* f = fs::Open(temp, "wb");
  bool ok = f != nullptr;
  if (ok) {
    ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = fs::FlushToDisk(f) && ok;
    ok = std::fclose(f) == 0 && ok;
    ok = ok && fs::MoveReplace(temp, path);
    if (!ok) fs::Remove(temp);
  }
  if (!ok) throw std::runtime_error("Cannot create file " + path);
}

}  // namespace retracer
