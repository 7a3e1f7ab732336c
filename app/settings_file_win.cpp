// The settings file of the running program.
#include "app/settings_file_win.h"

#include <cstdlib>

#include "app/program_files_win.h"
#include "app/version_info_win.h"
#include "core/program_error.h"

namespace retracer {

// The file's path is the program's own path with the extension ".ini".
SettingsFile::SettingsFile() : path_(ProgramPathWithExtension(ProgramPath(), ".ini")) {}

bool SettingsFile::Load(const SettingsUpgradeContext& context, TRetracerSettings& settings,
                        BookmarkArray& bookmarks, const std::function<void(const std::string&)>& showError) {
  IniFile ini;
  try {
    // A read failure returns before any parsing and leaves loaded_ false, so Save never writes
    // over a file that could not be read.
    ini = IniFile::Parse(ReadProgramFile(path_));
  } catch (const ProgramFileError& e) {
    showError(e.what());
    loaded_ = false;
    return false;
  }
  ReadSettings(ini, context, settings, bookmarks);
  loaded_ = true;
  try {
    // Writes back the file as it was parsed, not the upgraded values: ReadSettings leaves `ini`
    // unchanged, so only Save stores the upgrade.
    ReplaceProgramFile(path_, ini.Serialize());
  } catch (const ProgramFileError& e) {
    showError(e.what());
  }
  // A language file of an earlier version's runtime is removed.
  const std::string languageFile = ProgramFolder() + "retracer.en";
  if (ProgramFileExists(languageFile)) RemoveProgramFile(languageFile);
  return true;
}

void SettingsFile::Save(const TRetracerSettings& settings, const BookmarkArray& bookmarks, int32_t restoredLeft,
                        int32_t restoredTop) const {
  if (!loaded_) return;
  // The current file is read again so that keys the program does not write, such as legacy keys
  // and higher key slots, are kept. A read failure propagates to the caller.
  IniFile ini = IniFile::Parse(ReadProgramFile(path_));
  WriteSettings(ini, settings, bookmarks, RunningVersionText(), restoredLeft, restoredTop);
  ReplaceProgramFile(path_, ini.Serialize());
}

bool SettingsFile::VersionChanged() const {
  std::string stored;
  try {
    // Any read or parse failure leaves `stored` empty, which counts as a change.
    stored = IniFile::Parse(ReadProgramFile(path_)).ReadString(kSettingsSection, "Version", "");
  } catch (const std::exception&) {
  }
  return stored != RunningVersionText();
}

std::string RunningVersionText() {
  const TVerInfo info(ProgramPath());
  auto part = [&](int i) { return std::atoi(info.FileVersionPart(i).c_str()); };
  return VersionText(part(0), part(1), part(2), part(3));
}

}  // namespace retracer
