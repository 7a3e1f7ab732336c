// What every command that works on the host's mail gets: the four repair tools (thread, reference, date,
// property) and the bookmark commands take one ToolContext instead of reaching into the main window. The
// main window builds it from its parts; tests build it from fakes (tests/support/tool_bed.h).
#pragma once

namespace retracer {

class HostEditPort;
class HostView;
class HookLibrary;
class ListDateFormatter;
class MailboxEditor;
class Navigator;
class Prompts;
class RandomSource;
class Registry;
class WallClock;
class WindowList;
struct HostWindows;
struct TimeZoneInfo;
struct TRetracerSettings;

struct ToolContext {
  HostView& view;                      // the host's folder tree, mail list and header labels
  const HostWindows& host;             // the host's window handles, from attach to detach
  WindowList& windows;                 // the top-level windows: IsHostReceiving(host, windows)
  Registry& registry;                  // the host's data folders (MailboxFilePath)
  const TimeZoneInfo& zone;            // FTimeZone, read again at each attach
  const ListDateFormatter& listDates;  // the host's list date column (FormatListDate)
  Prompts& prompts;                    // message boxes, input box, colour choice, the dialogs
  MailboxEditor& editor;               // the rewrite, its frame (BeginHostEdit/EndHostEdit), apply and undo
  Navigator& navigator;                // the history, JumpToMail, FLastFolderItem and FLastMailIndex
  HookLibrary& hook;                   // the hook library (reports on/off, receive cancel)
  WallClock& clock;                    // the time of day (the daily switch)
  RandomSource& random;                // the made-up Message-Id
  const TRetracerSettings& settings;   // "UseThreadNoDialog" and the other settings the commands read
  HostEditPort& hostEdit;              // the main window's side of the frame: trace, receiving check, MDI window
};

}  // namespace retracer
