// The identity of one mail as the host's windows show it; the history entry and the target of every jump.
#pragma once

#include <cstdint>
#include <string>

namespace retracer {

struct MailRef {
  std::string Folder;     // "\root\child\...\folder" of tree labels
  int32_t ItemParam = -1;  // the list row's item data; -1 = none or no longer valid
  std::string ListKey;    // date column + "@" + size column
  std::string Subject;    // subject column

  friend bool operator==(const MailRef&, const MailRef&) = default;
};

}  // namespace retracer
