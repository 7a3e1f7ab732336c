// The settings file beside the program ("RETRACER.ini"): loaded at the start with the upgrade of what older
// versions wrote, saved at every detach and at the close, and asked at the first paint whether this version
// starts for the first time.
#pragma once

#include <functional>
#include <string>

#include "app/settings.h"

namespace retracer {

class SettingsFile {
 public:
  SettingsFile();
  const std::string& path() const { return path_; }

  // Reads the settings and the bookmarks, writes the file back (a missing file is thereby created) and
  // removes a stale language file. An existing file that cannot be read is reported and never written over
  // afterwards: the program runs on the defaults. A failed write-back is reported and the program goes on.
  // False when the file could not be read. The path and the reported texts are UTF-8.
  bool Load(const SettingsUpgradeContext& context, TRetracerSettings& settings, BookmarkArray& bookmarks,
            const std::function<void(const std::string&)>& showError);
  // Writes the settings, the running version and the bookmarks; the window's place only when both its left
  // and its top are 0 or more. Nothing when the file could not be read at the start. Throws
  // ProgramFileError("Cannot create file <path>") when it cannot be written.
  void Save(const TRetracerSettings& settings, const BookmarkArray& bookmarks, int32_t restoredLeft,
            int32_t restoredTop) const;
  // True when the "Version" the file holds now is not the running program's.
  bool VersionChanged() const;

 private:
  std::string path_;
  bool loaded_ = false;
};

// The running program's version text ("3000" for file version 3.0.0.0).
std::string RunningVersionText();

}  // namespace retracer
