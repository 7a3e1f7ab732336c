// Help calls through WinHelp, with the document as the fallback where no help file ships.
#include "app/help_win.h"

#include <shellapi.h>

#include "app/program_files_win.h"
#include "core/file_ops.h"

namespace retracer::help {
namespace {

bool HelpFilePresent() { return fs::IsFile(HelpFile()); }

bool Call(HWND owner, UINT command, ULONG_PTR data) {
  if (HelpFilePresent()) return WinHelpA(owner, HelpFile().c_str(), command, data) != 0;
  return OpenDocument();
}

}  // namespace

const std::string& HelpFile() {
  static const std::string file = ProgramFolder() + kHelpFileName;
  return file;
}

bool Contents(HWND owner) {
  if (!HelpFilePresent()) return false;
  return WinHelpA(owner, HelpFile().c_str(), HELP_CONTENTS, 0) != 0;
}

bool Finder(HWND owner) { return Call(owner, HELP_FINDER, 0); }

bool Topic(HWND owner, int context) { return Call(owner, HELP_CONTEXT, static_cast<ULONG_PTR>(context)); }

void Quit(HWND owner) {
  if (HelpFilePresent()) WinHelpA(owner, HelpFile().c_str(), HELP_QUIT, 0);
}

bool OpenDocument() {
  const std::string document = ProgramFolder() + kDocumentFileName;
  if (!fs::IsFile(document)) return false;
  return reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", document.c_str(), nullptr, nullptr, SW_SHOW)) > 32;
}

}  // namespace retracer::help
