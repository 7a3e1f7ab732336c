// Help calls through WinHelp, with the document as the fallback where no help file ships.
#include "app/help_win.h"

#include <shellapi.h>

#include "app/program_files_win.h"
#include "win/strings.h"

namespace retracer::help {
namespace {

bool HelpFilePresent() { return ProgramFileExists(HelpFile()); }

bool Help(HWND owner, UINT command, ULONG_PTR data) {
  return WinHelpW(owner, win::WideFromUtf8(HelpFile()).c_str(), command, data) != 0;
}

bool Call(HWND owner, UINT command, ULONG_PTR data) {
  if (HelpFilePresent()) return Help(owner, command, data);
  return OpenDocument();
}

}  // namespace

const std::string& HelpFile() {
  static const std::string file = ProgramFolder() + kHelpFileName;
  return file;
}

bool Contents(HWND owner) {
  if (!HelpFilePresent()) return false;
  return Help(owner, HELP_CONTENTS, 0);
}

bool Finder(HWND owner) { return Call(owner, HELP_FINDER, 0); }

bool Topic(HWND owner, int context) { return Call(owner, HELP_CONTEXT, static_cast<ULONG_PTR>(context)); }

void Quit(HWND owner) {
  if (HelpFilePresent()) Help(owner, HELP_QUIT, 0);
}

bool OpenDocument() {
  const std::string document = ProgramFolder() + kDocumentFileName;
  if (!ProgramFileExists(document)) return false;
  return reinterpret_cast<INT_PTR>(
             ShellExecuteW(nullptr, L"open", win::WideFromUtf8(document).c_str(), nullptr, nullptr, SW_SHOW)) > 32;
}

}  // namespace retracer::help
