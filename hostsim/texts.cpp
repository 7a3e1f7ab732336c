// The stand-in's user-interface texts. The Japanese ones are written here in UTF-8 and turned into CP932
// bytes once, at start.
#include "hostsim/texts.h"

#include "hostsim/win_util.h"

namespace hostsim {

Texts Texts::English() {
  Texts t;
  t.inbox = "InBox";
  t.outbox = "Outbox";
  t.sent = "Sent";
  t.draft = "Draft";
  t.reminder = "Reminder";
  t.trash = "Trash";
  t.sentDate = "Sent Date: ";
  t.subject = "Subject: ";
  t.from = "From: ";
  t.nonTitle = "(non-title)";
  t.columnSubject = "Subject";
  t.columnFrom = "From";
  t.columnDate = "Date";
  t.columnSize = "Size";
  t.preferences = "Preferences";
  t.searchResult = "Search Result";
  t.pageNames[0] = "General";
  t.pageNames[1] = "Display";
  t.pageNames[2] = "Mail Check";
  t.pageNames[3] = "Advanced";
  t.every = "E&very";
  t.never = "&Never";
  t.everyMinutes = "minutes";
  t.ok = "OK";
  t.cancel = "Cancel";
  t.menuFile = "&File";
  t.menuExit = "E&xit";
  t.menuTools = "&Tools";
  t.menuPreferences = "&Preferences...";
  t.menuUnreadJump = "&Unread Jump";
  t.menuRebuild = "Re&build Index";
  t.menuReorganise = "Re&organize Mailbox";
  t.menuCheck = "&Check Mail";
  t.menuSearch = "&Search...";
  t.toolCheck = "Check";
  t.toolSearch = "Search";
  t.toolUnread = "Unread";
  t.toolWrite = "Write";
  t.composeTool = "Send";
  return t;
}

// Each literal is stored here as UTF-8 and passed through j, which converts it to code page 932
// with FromUtf8; if that code page is not installed, the UTF-8 bytes are kept unchanged. The menu
// texts put their accelerator in parentheses, for example "(&F)", while the English set marks a
// letter inside the word.
Texts Texts::Japanese() {
  const auto j = [](const char* utf8) { return FromUtf8(utf8, 932); };
  Texts t;
  t.japanese = true;
  t.inbox = j("受信箱");
  t.outbox = j("送信箱");
  t.sent = j("送信済");
  t.draft = j("草稿");
  t.reminder = j("リマインダー");
  t.trash = j("ごみ箱");
  t.sentDate = j("送信日付：");
  t.subject = j("件名：");
  t.from = j("差出人：");
  // nonTitle and ok skip the conversion: these are plain ASCII strings, and ASCII bytes are the
  // same in CP932.
  t.nonTitle = "(non-title)";
  t.columnSubject = j("件名");
  t.columnFrom = j("差出人");
  t.columnDate = j("日付");
  t.columnSize = j("サイズ");
  t.preferences = j("設定");
  t.searchResult = j("検索結果");
  t.pageNames[0] = j("基本設定");
  t.pageNames[1] = j("表示");
  t.pageNames[2] = j("受信");
  t.pageNames[3] = j("詳細");
  // The Preferences dialog's check-interval texts carry accelerators (&V) and (&N), matching the
  // English E&very and &Never.
  t.every = j("定期チェック(&V)");
  t.never = j("チェックしない(&N)");
  t.everyMinutes = j("分ごと");
  t.ok = "OK";
  t.cancel = j("キャンセル");
  t.menuFile = j("ファイル(&F)");
  t.menuExit = j("終了(&X)");
  t.menuTools = j("ツール(&T)");
  t.menuPreferences = j("設定(&P)...");
  t.menuUnreadJump = j("未読ジャンプ(&U)");
  t.menuRebuild = j("インデックスの再構築(&B)");
  t.menuReorganise = j("メールボックスの再編成(&O)");
  t.menuCheck = j("受信(&C)");
  t.menuSearch = j("検索(&S)...");
  t.toolCheck = j("受信");
  t.toolSearch = j("検索");
  t.toolUnread = j("未読");
  t.toolWrite = j("作成");
  t.composeTool = j("送信");
  return t;
}

}  // namespace hostsim
