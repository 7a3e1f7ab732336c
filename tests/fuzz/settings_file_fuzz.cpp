// Fuzz target: settings files as a user or an older version might leave them (any bytes): read with the
// upgrade of old values, written back, and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/settings.h"
#include "host/list_date.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace retracer;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  IniFile ini = IniFile::Parse(text);
  // Nothing written: the file comes back as it was.
  if (ini.Serialize() != text) std::abort();

  SettingsUpgradeContext context;
  context.zone.bias = -540;
  const ListDateLocale locale = ListDateLocale::English();
  context.parseListDate = [&](std::string_view t) { return ParseListDate(t, locale); };
  TRetracerSettings settings;
  BookmarkArray bookmarks;
  ReadSettings(ini, context, settings, bookmarks);

  WriteSettings(ini, settings, bookmarks, "2990", settings.PosX, settings.PosY);
  const IniFile again = IniFile::Parse(ini.Serialize());
  TRetracerSettings settings2;
  BookmarkArray bookmarks2;
  ReadSettings(again, context, settings2, bookmarks2);
  return 0;
}
