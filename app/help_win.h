// The program's help: the help file beside the program, opened at its contents, its finder or a topic.
#pragma once

#include <windows.h>

#include <string>

namespace retracer::help {

inline constexpr char kHelpFileName[] = "DUvudar.hlp";
inline constexpr char kDocumentFileName[] = "RETRACER.TXT";

// The application's help file (its full path, UTF-8).
const std::string& HelpFile();

// Each opens the help viewer when the help file is present. When it is missing, an explicit request (Finder,
// Topic) opens the document beside the program instead; Contents (shown unasked at a first start) does nothing.
// The result is false when neither could be opened.
bool Contents(HWND owner);
bool Finder(HWND owner);
bool Topic(HWND owner, int context);
void Quit(HWND owner);

// Opens RETRACER.TXT with the shell; false when it is not there.
bool OpenDocument();

}  // namespace retracer::help
