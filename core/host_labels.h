// Texts of the host's Japanese user interface (and two of our own), as CP932 bytes: the ANSI window and
// file functions of a Japanese system return them so, and they are compared byte for byte.
#pragma once

namespace retracer {

inline constexpr char kJaInbox[] = "\x8e\xf3\x90\x4d\x94\xa0";  // 受信箱: standard folder label: inbox
inline constexpr char kJaOutbox[] = "\x91\x97\x90\x4d\x94\xa0";  // 送信箱: standard folder label: outbox
inline constexpr char kJaTrash[] = "\x82\xb2\x82\xdd\x94\xa0";  // ごみ箱: standard folder label: trash
inline constexpr char kJaDraft[] = "\x91\x90\x8d\x65";  // 草稿: outbox subfolder: drafts
inline constexpr char kJaSent[] = "\x91\x97\x90\x4d\x8d\xcf";  // 送信済: outbox subfolder: sent
inline constexpr char kJaReminder[] = "\x83\x8a\x83\x7d\x83\x43\x83\x93\x83\x5f\x81\x5b";  // リマインダー: outbox subfolder: reminders
inline constexpr char kJaSentDateLabel[] = "\x91\x97\x90\x4d\x93\xfa\x95\x74\x81\x46";  // 送信日付：: header pane: sent date label
inline constexpr char kJaSubjectLabel[] = "\x8c\x8f\x96\xbc\x81\x46";  // 件名：: header pane: subject label
inline constexpr char kJaSubjectPrefix[] = "\x8c\x8f\x96\xbc";  // 件名: header pane: what the subject label's text begins with
inline constexpr char kJaSearchResult[] = "\x8c\x9f\x8d\xf5\x8c\x8b\x89\xca";  // 検索結果: title of the search window
inline constexpr char kJaPreferences[] = "\x90\xdd\x92\xe8";  // 設定: caption of the Preferences dialog
inline constexpr char kJaEvery[] = "\x92\xe8\x8a\xfa\x83\x60\x83\x46\x83\x62\x83\x4e\x28\x26\x56\x29";  // 定期チェック(&V): Preferences: periodic check button
inline constexpr char kJaNever[] = "\x83\x60\x83\x46\x83\x62\x83\x4e\x82\xb5\x82\xc8\x82\xa2\x28\x26\x4e\x29";  // チェックしない(&N): Preferences: no check button
inline constexpr char kJaNoVersionInfo[] = "\x83\x6f\x81\x5b\x83\x57\x83\x87\x83\x93\x8f\xee\x95\xf1\x82\xaa\x8e\xe6\x93\xbe\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x2e";  // バージョン情報が取得できません.: the version information cannot be read

}  // namespace retracer
