// The ANSI code page the text rules use, chosen for one test and given back afterwards, whatever it was.
#pragma once

#include "core/code_page.h"

namespace retracer::testing {

class ScopedCodePage {
 public:
  explicit ScopedCodePage(const AnsiCodePage& page) : previous_(SystemCodePage()) { SetSystemCodePage(page); }
  ~ScopedCodePage() { SetSystemCodePage(previous_); }
  ScopedCodePage(const ScopedCodePage&) = delete;
  ScopedCodePage& operator=(const ScopedCodePage&) = delete;

 private:
  const AnsiCodePage& previous_;
};

}  // namespace retracer::testing
