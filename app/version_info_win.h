// Reads the version resource of a file: its "FileVersion" and "ProductVersion" texts.
#pragma once

#include <string>
#include <vector>

namespace retracer {

class TVerInfo {
 public:
  // `path` is UTF-8. Throws ProgramFileError with the Japanese text "the version information cannot be
  // read" when the file has no version resource.
  explicit TVerInfo(const std::string& path);

  // The trimmed texts; throw like the constructor when a text cannot be queried.
  std::string FileVersion() const { return Query(L"FileVersion"); }
  std::string ProductVersion() const { return Query(L"ProductVersion"); }
  // Part 0 to 3 of "FileVersion" split at ".", each at most 10 characters, trimmed; empty when missing.
  std::string FileVersionPart(int index) const;

 private:
  std::string Query(const wchar_t* name) const;
  std::vector<char> data_;
  std::wstring block_;  // "\StringFileInfo\llllcccc\"
};

}  // namespace retracer
