// Helpers of the mailbox tests: whole-file reads and writes, the golden files, and (from tests/support) the
// registry in memory and the temporary folders.
#pragma once

#include <optional>
#include <string>

#include "tests/support/fake_registry.h"
#include "tests/support/temp_folder.h"

namespace retracer::testing {

// Whole-file helpers; ReadFileBytes gives nullopt for a missing file.
std::optional<std::string> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// The folder of the golden files, ending in a separator.
std::string MailboxFixtureDir();

}  // namespace retracer::testing
