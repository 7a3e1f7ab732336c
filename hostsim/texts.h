// The stand-in's user-interface texts, English or Japanese (CP932 bytes).
#pragma once

#include <string>

namespace hostsim {

struct Texts {
  bool japanese = false;
  std::string inbox, outbox, sent, draft, reminder, trash;  // folder labels
  std::string sentDate, subject, from, nonTitle;              // header pane
  std::string columnSubject, columnFrom, columnDate, columnSize;
  std::string preferences, searchResult;                      // window captions
  std::string pageNames[4];
  std::string every, never, everyMinutes, ok, cancel;         // Preferences dialog
  std::string menuFile, menuExit, menuTools, menuPreferences, menuUnreadJump, menuRebuild, menuReorganise,
      menuCheck, menuSearch;
  std::string toolCheck, toolSearch, toolUnread, toolWrite;   // toolbar buttons
  std::string composeTool;                                    // the second toolbar's button

  static Texts English();
  static Texts Japanese();  // CP932 bytes whatever the system's code page
};

}  // namespace hostsim
