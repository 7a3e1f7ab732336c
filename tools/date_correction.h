// Date correction: the Date header of the mail the host shows, replaced by what the user types.
#pragma once

#include <string>

#include "tools/tool_context.h"

namespace retracer {

// One date correction (the thread menu's "Date Correction").
void DateRepairTPopClick(ToolContext& context);

// What to do with a typed date. A date mail readers accept is written; for any other the user is told why
// and how it would be read, and chooses to write it as typed, to change it, or to stop.
enum class TypedDateAnswer { kWrite, kChange, kStop };
TypedDateAnswer CheckTypedDate(ToolContext& context, const std::string& text);

}  // namespace retracer
