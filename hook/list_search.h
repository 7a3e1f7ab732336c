// The search for a mail's row in the host's mail list, run by the hook procedures on the host's own thread.
//
// Retracer asks through the exchange of the shared block (shared_block.h): the list key, the subject and
// whether the mail has no date. The host's thread takes the request at its next message and reads rows in
// slices bounded in time, one slice per message it takes, so that a folder of any size never holds the host
// up for long; between slices it posts itself a WM_NULL so that it comes back soon. The answer goes into the
// exchange and a report (hnSearchDone) wakes Retracer. The row is the one Retracer's own search reads across
// processes would find: the first whose date column + "@" + size column is the key and whose subject is the
// mail's; for a mail without a date, the first row without a date whose subject + "@" + size is the key.
#pragma once

#include "hook/shared_block.h"

namespace overhear {

// One slice of the asked or running search, if any; `b` is the block's settings as this call read them.
void RunSearchSlice(const TOverhearShared& b, TOverhearExchange& x);

// The longest a slice reads rows before it leaves the rest to the next message.
inline constexpr int kSliceMicroseconds = 2000;

}  // namespace overhear
