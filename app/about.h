// The About box: the versions of the program and of its hook library, and on Yes the document beside them.
#pragma once

#include <functional>
#include <string>

#include "core/prompts.h"

namespace retracer {

// `openDocument` opens RETRACER.TXT with the shell; false when it is not there.
void ShowAbout(Prompts& prompts, const std::string& programVersion, const std::string& hookVersion,
               const std::function<bool()>& openDocument);

}  // namespace retracer
