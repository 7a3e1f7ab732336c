// Makes the running system's ANSI code page the one the text rules use.
#pragma once

#include "core/code_page.h"

namespace retracer {

const AnsiCodePage& InstallSystemCodePage();

}  // namespace retracer
