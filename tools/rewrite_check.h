// The check of a rewritten mailbox before it is put into effect: outside the header fields the tool meant
// to change, the new copy must hold the old text unchanged, so that no header line and no byte of any mail
// is lost by a rewrite that went wrong.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace retracer {

// Compares the mailbox `oldPath` with its rewritten copy `newPath` for the message at `offset`: the bytes
// before it and after its header are the same, and so are its header fields but those named in
// `changedFields` (lower case), which the new copy may drop, add or replace. Line ends inside the header may
// differ (CR LF or LF). False also when a file cannot be read.
bool RewriteKeepsTheRest(const std::string& oldPath, const std::string& newPath, uint64_t offset,
                         const std::vector<std::string>& changedFields);

}  // namespace retracer
