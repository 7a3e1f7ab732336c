// One bookmark slot of the settings file, and the fixed array of all of them.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

namespace retracer {

struct BookmarkEntry {
  std::string Folder;   // a mail's folder path, "\\" + name for a bookmark folder, "\" for a placeholder
  std::string Subject;
  std::string Date;     // stored seconds + "@" + size; empty when the mail was not found again
  std::string From;
  int32_t Level = -1;   // -1: the slot is empty

  friend bool operator==(const BookmarkEntry&, const BookmarkEntry&) = default;
};

// For test failures: the five fields on one line.
inline void PrintTo(const BookmarkEntry& b, std::ostream* os) {
  *os << "{" << b.Folder << " | " << b.Subject << " | " << b.Date << " | " << b.From << " | " << b.Level << "}";
}

inline constexpr int kBookmarkSlots = 257;
using BookmarkArray = std::array<BookmarkEntry, kBookmarkSlots>;

}  // namespace retracer
