// Mail property editing: the priority, colour label and replied and resent marks of the mail the host shows,
// and a made-up Message-Id for a mail without one.
#pragma once

#include "tools/tool_context.h"

namespace retracer {

// One run of the thread menu's "Edit Mail Property".
void EditPropTPopClick(ToolContext& context);

}  // namespace retracer
