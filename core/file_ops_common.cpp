// Path text helpers shared by both platforms.
#include "core/code_page.h"
#include "core/file_ops.h"

namespace retracer::fs {
namespace {

// Position of the last backslash that is not the trail byte of a double-byte character, or npos.
size_t LastSeparator(std::string_view path) {
  const AnsiCodePage& page = SystemCodePage();
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    if (page.IsLeadByte(static_cast<unsigned char>(path[i]))) {
      ++i;
      continue;
    }
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') last = i;
  }
  return last;
}

}  // namespace

std::string ChangeExtension(std::string_view path, std::string_view extension) {
  const size_t sep = LastSeparator(path);
  const size_t nameStart = sep == std::string_view::npos ? 0 : sep + 1;
  const size_t dot = path.rfind('.');
  std::string out(dot != std::string_view::npos && dot >= nameStart ? path.substr(0, dot) : path);
  out += extension;
  return out;
}

std::string DirectoryOf(std::string_view path) {
  const size_t sep = LastSeparator(path);
  return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep + 1));
}

}  // namespace retracer::fs
