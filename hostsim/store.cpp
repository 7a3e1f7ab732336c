// The stand-in's data folder: accounts, folders, mails, index files and registry values.
#include "hostsim/store.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <unordered_map>

#include "hostsim/mail_text.h"
#include "hostsim/win_util.h"

namespace hostsim {

namespace {

// WriteRegistry fills this key under HKEY_CURRENT_USER: Settings receives HomeDir, and Users\N
// receives one subkey per account entry.
constexpr char kRegistryRoot[] = "Software\\Rimarts\\Rebecca";
// ScanFolders still reads depth 16 and stops below it, so at most 17 levels of folders are listed.
constexpr int kMaxDepth = 16;

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Removes CR as well, because HostSim.ini lines are split on LF only and a CR LF line would
// otherwise keep its CR.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// Adds a backslash so that paths can be built by plain concatenation, such as homeDir_ +
// "HostSim.ini".
std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  return dir;
}

// Keys are lower case, matching the lower-cased charset that DecodeEncodedWords hands to the
// converter.
std::optional<UINT> CodePageOfCharset(const std::string& charset) {
  static const std::map<std::string, UINT> kPages = {
      {"utf-8", CP_UTF8},        {"utf8", CP_UTF8},         {"shift_jis", 932},       {"shift-jis", 932},
      {"sjis", 932},             {"x-sjis", 932},           {"cp932", 932},           {"windows-31j", 932},
      {"ms932", 932},            {"euc-jp", 20932},         {"iso-8859-1", 28591},    {"latin1", 28591},
      {"iso-8859-2", 28592},     {"iso-8859-15", 28605},    {"windows-1252", 1252},   {"cp1252", 1252},
  };
  const auto it = kPages.find(charset);
  if (it == kPages.end()) return std::nullopt;
  return it->second;
}

SYSTEMTIME ToSystemTime(int64_t seconds) {
  int year;
  unsigned month, day;
  // Floor division, so -1 gives day -1 with rest 86399: 23:59:59 on 1969-12-31.
  const int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  const int64_t rest = seconds - days * 86400;
  CivilFromDays(days, &year, &month, &day);
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  // Day 0 was a Thursday, which is 4 when Sunday is 0; the double modulo keeps the result 0..6 for
  // negative days.
  st.wDayOfWeek = static_cast<WORD>(((days + 4) % 7 + 7) % 7);
  st.wHour = static_cast<WORD>(rest / 3600);
  st.wMinute = static_cast<WORD>(rest / 60 % 60);
  st.wSecond = static_cast<WORD>(rest % 60);
  return st;
}

// The inverse of ToSystemTime, with milliseconds ignored.
int64_t FromSystemTime(const SYSTEMTIME& st) {
  return DaysFromCivil(st.wYear, st.wMonth, st.wDay) * 86400 + st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
}

// The local time of a UTC instant by the system's zone rules.
std::optional<int64_t> UtcToLocal(int64_t utc) {
  // A day's margin at each end keeps the local result, at most a zone offset away, within the
  // years 1601..9999 that SYSTEMTIME holds.
  if (utc < DaysFromCivil(1601, 1, 2) * 86400 || utc > DaysFromCivil(9999, 12, 30) * 86400) return std::nullopt;
  const SYSTEMTIME st = ToSystemTime(utc);
  SYSTEMTIME local{};
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &st, &local)) return std::nullopt;
  return FromSystemTime(local);
}

std::string TrimmedText(const char* s) { return Trim(s); }

bool EndsWithNewline(const std::string& s) { return !s.empty() && s.back() == '\n'; }

}  // namespace

// Rebuild uses this key to carry read flags across a reread. Without a Message-Id, date, size and
// subject stand in, for example "t:0/120/Hello".
std::string Mail::Key() const {
  if (!messageId.empty()) return "id:" + messageId;
  return "t:" + std::to_string(dateStamp) + "/" + std::to_string(size) + "/" + subject;
}

HostZone CurrentHostZone() {
  TIME_ZONE_INFORMATION tz{};
  GetTimeZoneInformation(&tz);
  HostZone zone;
  zone.bias = tz.Bias;
  zone.daylightBias = tz.DaylightBias;
  zone.daylightStart = {tz.DaylightDate.wYear, tz.DaylightDate.wMonth, tz.DaylightDate.wDayOfWeek,
                        tz.DaylightDate.wDay};
  zone.standardStart = {tz.StandardDate.wYear, tz.StandardDate.wMonth, tz.StandardDate.wDayOfWeek,
                        tz.StandardDate.wDay};
  return zone;
}

// The zone is read once here, so every date in this Store is stamped with the same zone rules.
Store::Store(std::string homeDir, Texts texts, UINT hostCodePage)
    : homeDir_(WithSlash(std::move(homeDir))), texts_(std::move(texts)), codePage_(hostCodePage),
      zone_(CurrentHostZone()) {}

// Keeps only the latest failure, such as "cannot read X (error 5)".
void Store::Fail(const std::string& what, DWORD error) {
  lastError_ = what + " (error " + std::to_string(error) + ")";
}

// The ini lines fill one value list per account entry 0..19, and then every entry becomes an
// Account whose folders are scanned from disk. The accounts come in ascending entry order because
// entries is a std::map.
bool Store::Load(std::string* error) {
  if (!DirectoryExists(homeDir_)) {
    *error = "no data folder " + homeDir_;
    return false;
  }
  DWORD code = 0;
  const auto description = ReadWholeFile(homeDir_ + "HostSim.ini", &code);
  if (!description) {
    *error = "cannot read " + homeDir_ + "HostSim.ini (error " + std::to_string(code) + ")";
    return false;
  }
  // Sections "[Users\N]" with key=value lines.
  std::map<int, std::vector<RegistryValue>> entries;
  int current = -1;
  size_t pos = 0;
  // The <= lets a last line without LF be read; pos then becomes size + 1 and the loop ends.
  while (pos <= description->size()) {
    size_t end = description->find('\n', pos);
    if (end == std::string::npos) end = description->size();
    const std::string line = Trim(description->substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[') {
      // Any section other than a valid Users entry sets current to -1, so its keys are skipped.
      current = -1;
      const std::string section = line.substr(1, line.find(']') - 1);
      if (Lower(section).rfind("users\\", 0) == 0) {
        const std::string n = section.substr(6);
        if (!n.empty() && n.size() <= 2 && std::all_of(n.begin(), n.end(), ::isdigit)) {
          current = std::stoi(n);
          // Touching entries[current] creates the entry, so a section with no keys still yields an
          // account.
          if (current > 19) current = -1;
          else entries[current];
        }
      }
      continue;
    }
    const size_t eq = line.find('=');
    if (current < 0 || eq == std::string::npos) continue;
    RegistryValue v;
    v.name = Trim(line.substr(0, eq));
    v.text = Trim(line.substr(eq + 1));
    if (Lower(v.name) == "maildirno") {
      // A quoted MailDirNo is written back as text, an unquoted one as a DWORD (see
      // WriteRegistry).
      if (v.text.size() >= 2 && v.text.front() == '"' && v.text.back() == '"') {
        v.text = v.text.substr(1, v.text.size() - 2);
      } else {
        v.number = true;
      }
    }
    entries[current].push_back(v);
  }
  if (entries.empty()) {
    *error = homeDir_ + "HostSim.ini names no account";
    return false;
  }

  accounts_.clear();
  registryEntries_.clear();
  for (auto& [n, values] : entries) {
    Account account;
    account.entry = n;
    account.dirNumber = n;
    std::string name, user, pop;
    for (const RegistryValue& v : values) {
      const std::string key = Lower(v.name);
      if (key == "account") name = v.text;
      if (key == "user") user = v.text;
      if (key == "pop") pop = v.text;
      if (key == "maildirno") {
        char* endp = nullptr;
        const long d = std::strtol(v.text.c_str(), &endp, 10);
        // MailDirNo takes the place of the entry number only when its whole text is a number other
        // than -1; "7" makes the folder User7.
        if (endp && *endp == '\0' && !v.text.empty() && d != -1) account.dirNumber = static_cast<int>(d);
      }
    }
    const size_t slash = name.find_last_of('\\');
    account.label = slash == std::string::npos ? name : name.substr(slash + 1);
    // Without an account name, or with one ending in a backslash, the label becomes user@pop.
    if (account.label.empty()) account.label = user + "@" + pop;
    account.dir = homeDir_ + "User" + std::to_string(account.dirNumber) + "\\";
    if (DirectoryExists(account.dir)) ScanFolders(account.dir, &account.folders, 0, "");
    accounts_.push_back(std::move(account));
    registryEntries_.emplace_back(n, values);
  }
  return true;
}

// Subfolders and mailbox stems are merged into one map, so a folder shows up whether it has a
// mailbox, a subdirectory or both. The map yields names sorted in lower case, and stable_sort then
// moves the known folders to the front while the rest keep that order.
void Store::ScanFolders(const std::string& dir, std::vector<std::unique_ptr<Folder>>* out, int depth,
                        const std::string& parentName) {
  if (depth > kMaxDepth) return;
  std::map<std::string, std::string> names;  // lower case -> as on disk
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA((dir + "*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string file = fd.cFileName;
    if (file == "." || file == "..") continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      names.emplace(Lower(file), file);
    } else if (file.size() > 4 && Lower(file.substr(file.size() - 4)) == ".mbx") {
      const std::string stem = file.substr(0, file.size() - 4);
      names[Lower(stem)] = stem;  // the mailbox's spelling wins
    }
  } while (FindNextFileA(find, &fd));
  FindClose(find);

  const std::string parent = Lower(parentName);
  // At the top level Inbox, Outbox and Trash come first; under Outbox, Sent, Draft and Reminder
  // do. Every other name ranks 3.
  const auto rank = [&](const std::string& lower) {
    if (depth == 0) {
      if (lower == "inbox") return 0;
      if (lower == "outbox") return 1;
      if (lower == "trash") return 2;
    } else if (depth == 1 && parent == "outbox") {
      if (lower == "sent") return 0;
      if (lower == "draft") return 1;
      if (lower == "reminder") return 2;
    }
    return 3;
  };
  std::vector<std::pair<std::string, std::string>> ordered(names.begin(), names.end());
  std::stable_sort(ordered.begin(), ordered.end(),
                   [&](const auto& a, const auto& b) { return rank(a.first) < rank(b.first); });
  for (const auto& [lower, name] : ordered) {
    auto folder = std::make_unique<Folder>();
    folder->name = name;
    folder->mbxPath = dir + name + ".mbx";
    folder->idxPath = dir + name + ".idx";
    // A name known only as a subdirectory gets a mailbox path anyway, with hasMailbox false.
    folder->hasMailbox = FileExists(folder->mbxPath);
    folder->label = name;
    if (depth == 0 && lower == "inbox") folder->label = texts_.inbox;
    if (depth == 0 && lower == "outbox") folder->label = texts_.outbox;
    if (depth == 0 && lower == "trash") folder->label = texts_.trash;
    if (depth == 1 && parent == "outbox" && lower == "sent") folder->label = texts_.sent;
    if (depth == 1 && parent == "outbox" && lower == "draft") folder->label = texts_.draft;
    if (depth == 1 && parent == "outbox" && lower == "reminder") folder->label = texts_.reminder;
    if (DirectoryExists(dir + name)) ScanFolders(dir + name + "\\", &folder->children, depth + 1, name);
    out->push_back(std::move(folder));
  }
}

bool Store::WriteRegistry(std::string* error) const {
  HKEY settings = nullptr;
  const std::string root = kRegistryRoot;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, (root + "\\Settings").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                      &settings, nullptr) != ERROR_SUCCESS) {
    *error = "cannot create the registry key " + root + "\\Settings";
    return false;
  }
  // The size counts the terminating NUL, as REG_SZ data needs.
  RegSetValueExA(settings, "HomeDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(homeDir_.c_str()),
                 static_cast<DWORD>(homeDir_.size() + 1));
  RegCloseKey(settings);

  // Entries of an earlier data folder must not linger.
  for (int n = 0; n < 20; ++n) RegDeleteKeyA(HKEY_CURRENT_USER, (root + "\\Users\\" + std::to_string(n)).c_str());
  for (const auto& [n, values] : registryEntries_) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, (root + "\\Users\\" + std::to_string(n)).c_str(), 0, nullptr, 0,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
      *error = "cannot create the registry key " + root + "\\Users\\" + std::to_string(n);
      return false;
    }
    for (const RegistryValue& v : values) {
      if (v.number) {
        // Unquoted MailDirNo text is parsed again here as a DWORD.
        const DWORD d = static_cast<DWORD>(std::strtol(v.text.c_str(), nullptr, 10));
        RegSetValueExA(key, v.name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), sizeof d);
      } else {
        RegSetValueExA(key, v.name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.text.c_str()),
                       static_cast<DWORD>(v.text.size() + 1));
      }
    }
    RegCloseKey(key);
  }
  return true;
}

void Store::BuildAllIndexes() {
  // The std::function lets the lambda call itself. Children are walked even when their parent has
  // no mailbox.
  const std::function<void(std::vector<std::unique_ptr<Folder>>&)> walk =
      [&](std::vector<std::unique_ptr<Folder>>& folders) {
        for (auto& f : folders) {
          if (f->hasMailbox) Rebuild(*f);
          walk(f->children);
        }
      };
  for (Account& a : accounts_) walk(a.folders);
}

std::string Store::DecodeText(const std::string& raw) const {
  return DecodeEncodedWords(raw, [this](const std::string& charset, const std::string& bytes)
                                     -> std::optional<std::string> {
    // us-ascii bytes are returned untouched. ISO-2022-JP is first turned into Shift_JIS bytes and
    // then converted from 932 to the host code page. An unknown charset leaves the encoded word as
    // it stands.
    if (charset == "us-ascii") return bytes;
    if (charset == "iso-2022-jp") return ConvertCodePage(Iso2022JpToShiftJis(bytes), 932, codePage_);
    const auto page = CodePageOfCharset(charset);
    if (!page) return std::nullopt;
    return ConvertCodePage(bytes, *page, codePage_);
  });
}

// Both parts use the user's locale and are joined with one blank; Trim removes padding that the
// formatter may leave.
std::string Store::ListDate(int64_t local) const {
  const SYSTEMTIME st = ToSystemTime(local);
  char date[256] = {}, time[256] = {};
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, sizeof date);
  GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, sizeof time);
  return TrimmedText(date) + " " + TrimmedText(time);
}

// offset is the message's position in the mailbox; bodyOffset is relative to the message. From, To
// and Subject are decoded, but Date is kept raw for ParseMailDate.
Mail Store::ParseMail(std::string_view message, uint32_t offset) const {
  const MessageHeader h(message);
  Mail m;
  m.offset = offset;
  m.size = static_cast<uint32_t>(message.size());
  m.bodyOffset = static_cast<uint32_t>(h.bodyOffset());
  m.from = CleanFieldText(DecodeText(h.Field("from")));
  m.to = CleanFieldText(DecodeText(h.Field("to")));
  m.subject = CleanFieldText(DecodeText(h.Field("subject")));
  m.dateHeader = CleanFieldText(h.Field("date"));
  m.messageId = FirstMessageId(h.Field("message-id"));
  m.parentId = InReplyToId(h.Field("in-reply-to"));
  // The parent is In-Reply-To if it gives an id, else the last References id; Reorganise picks the
  // parent by the same rule.
  if (m.parentId.empty()) m.parentId = LastReferenceId(h.Field("references"));
  m.threadTop = FirstMessageId(h.Field("references"));

  // Each step that yields nothing leaves the date fields as Mail sets them.
  if (const auto utc = ParseMailDate(m.dateHeader)) {
    if (const auto local = UtcToLocal(*utc)) {
      if (const auto stamp = LocalToStored(zone_, *local)) {
        m.dateStamp = *stamp;
        m.listDate = ListDate(StoredToLocal(zone_, *stamp).value_or(*local));
      } else {
        // The host's own rule fails in this zone: the stamp is plain UTC and the list shows the local time.
        m.dateStamp = (*utc >= 0 && *utc <= 0xFFFFFFFFll) ? static_cast<uint32_t>(*utc) : 0;
        m.listDate = ListDate(*local);
      }
    }
  }

  const auto color = LeadingNumber(h.Field("x-becky-color"));
  const uint32_t colour = (color && *color <= 0xFFFFFF) ? *color : 0;
  const uint32_t priority = std::min<uint32_t>(LeadingNumber(h.Field("x-priority")).value_or(0), 9);
  // For colour 255 and priority 3 the value is 2553. The colour must be at most 0xFFFFFF (else 0)
  // and the priority is capped at 9, so the sum fits in 32 bits.
  m.value10 = colour * 10 + priority;
  const bool replied = LeadingNumber(h.Field("x-becky-reply")).value_or(0) > 0;
  const bool resent = LeadingNumber(h.Field("x-becky-resent")).value_or(0) > 0;
  // Tens mark resent and ones mark replied, so both give 11.
  m.value11 = (resent ? 10 : 0) + (replied ? 1 : 0);
  return m;
}

bool Store::ReadMails(Folder& folder) {
  DWORD error = 0;
  const auto bytes = ReadWholeFile(folder.mbxPath, &error);
  // hasMailbox follows whether the file can be read now; a failed read also empties the mail list.
  folder.hasMailbox = bytes.has_value();
  if (!bytes) {
    Fail("cannot read " + folder.mbxPath, error);
    folder.mails.clear();
    return false;
  }
  const auto spans = SplitMailbox(*bytes);
  folder.mails.clear();
  folder.mails.reserve(spans.size());
  for (const MessageSpan& s : spans)
    folder.mails.push_back(ParseMail(std::string_view(*bytes).substr(s.offset, s.size),
                                     static_cast<uint32_t>(s.offset)));
  return true;
}

// indexDirty is cleared only when the write succeeds, so a failed write is tried again by
// FlushIndex.
void Store::WriteIndex(Folder& folder) {
  std::vector<IndexEntry> entries;
  entries.reserve(folder.mails.size());
  for (const Mail& m : folder.mails) {
    IndexEntry e;
    e.offset = m.offset;
    e.from = m.from;
    e.to = m.to;
    e.subject = m.subject;
    e.dateStamp = m.dateStamp;
    e.read = m.read;
    e.messageId = m.messageId;
    e.parentId = m.parentId;
    e.threadTop = m.threadTop;
    e.size = m.size;
    e.value10 = m.value10;
    e.value11 = m.value11;
    entries.push_back(std::move(e));
  }
  DWORD error = 0;
  if (!WriteWholeFile(folder.idxPath, BuildIndexFile(entries), &error)) {
    Fail("cannot write " + folder.idxPath, error);
    return;
  }
  folder.indexDirty = false;
}

bool Store::Rebuild(Folder& folder) {
  std::unordered_map<std::string, bool> read;
  // The flags have to be taken before ReadMails clears the list. With duplicate keys the last
  // mail's flag wins, and a mail whose key is new keeps what ParseMail gave it.
  for (const Mail& m : folder.mails) read[m.Key()] = m.read;
  if (!ReadMails(folder)) return false;
  for (Mail& m : folder.mails) {
    const auto it = read.find(m.Key());
    if (it != read.end()) m.read = it->second;
  }
  WriteIndex(folder);
  return true;
}

bool Store::Reorganise(Folder& folder) {
  DWORD error = 0;
  const auto bytes = ReadWholeFile(folder.mbxPath, &error);
  if (!bytes) {
    Fail("cannot read " + folder.mbxPath, error);
    return false;
  }
  size_t preamble = 0;
  // Parents are chosen as in ParseMail, so the order matches the ids that the index will hold.
  const auto spans = SplitMailbox(*bytes, &preamble);
  std::vector<std::string> ids, parents;
  for (const MessageSpan& s : spans) {
    const MessageHeader h(std::string_view(*bytes).substr(s.offset, s.size));
    ids.push_back(FirstMessageId(h.Field("message-id")));
    std::string parent = InReplyToId(h.Field("in-reply-to"));
    if (parent.empty()) parent = LastReferenceId(h.Field("references"));
    parents.push_back(parent);
  }
  const auto order = ParentFirstOrder(ids, parents);
  bool moved = false;
  // The file is rewritten only when some message moves; Rebuild runs either way.
  for (size_t i = 0; i < order.size(); ++i) moved = moved || order[i] != i;
  if (moved) {
    // The preamble stays in front, then each message follows in the new order.
    std::string out = bytes->substr(0, preamble);
    for (size_t k = 0; k < order.size(); ++k) {
      const MessageSpan& s = spans[order[k]];
      out.append(*bytes, s.offset, s.size);
      // A last message without a final line end would run into the "From:" line of the next one.
      if (k + 1 < order.size() && !EndsWithNewline(out)) out += "\r\n";
    }
    if (!ReplaceFileSafely(folder.mbxPath, out, &error)) {
      Fail("cannot replace " + folder.mbxPath, error);
      return false;
    }
  }
  return Rebuild(folder);
}

bool Store::DeleteMail(Account& account, Folder& folder, size_t mailIndex) {
  if (mailIndex >= folder.mails.size()) return false;
  // A copy, because Rebuild replaces folder.mails before this function ends.
  const Mail mail = folder.mails[mailIndex];
  DWORD error = 0;
  const auto bytes = ReadWholeFile(folder.mbxPath, &error);
  if (!bytes) {
    Fail("cannot read " + folder.mbxPath, error);
    return false;
  }
  // The file may have changed since it was read: the message must still stand where the list says.
  const auto spans = SplitMailbox(*bytes);
  const bool found = std::any_of(spans.begin(), spans.end(), [&](const MessageSpan& s) {
    return s.offset == mail.offset && s.size == mail.size;
  });
  if (!found) {
    lastError_ = "the mailbox changed on disk: " + folder.mbxPath;
    Rebuild(folder);
    return false;
  }
  std::string message = bytes->substr(mail.offset, mail.size);
  // The line end ensures that a later message appended to the trash starts on its own line.
  if (!EndsWithNewline(message)) message += "\r\n";

  Folder* trash = nullptr;
  // Only top-level folders are searched, and the last one named trash in any case is used.
  // Deleting from the trash itself just removes the message.
  for (auto& f : account.folders)
    if (Lower(f->name) == "trash") trash = f.get();
  if (trash && trash != &folder) {
    // A missing trash mailbox reads as empty, so writing it creates the file.
    std::string trashBytes = ReadWholeFile(trash->mbxPath).value_or("");
    if (!trashBytes.empty() && !EndsWithNewline(trashBytes)) trashBytes += "\r\n";
    // The trash is written before the source, so a failure here leaves the source mailbox
    // untouched.
    if (!ReplaceFileSafely(trash->mbxPath, trashBytes + message, &error)) {
      Fail("cannot write " + trash->mbxPath, error);
      return false;
    }
    trash->hasMailbox = true;
  }
  // The message's bytes are cut out, and everything before and after it is kept.
  const std::string rest = bytes->substr(0, mail.offset) + bytes->substr(mail.offset + mail.size);
  if (!ReplaceFileSafely(folder.mbxPath, rest, &error)) {
    Fail("cannot replace " + folder.mbxPath, error);
    return false;
  }
  Rebuild(folder);
  if (trash && trash != &folder) Rebuild(*trash);
  return true;
}

void Store::FlushIndex(Folder& folder) {
  // Writes only a changed index of a folder whose mailbox exists.
  if (folder.indexDirty && folder.hasMailbox) WriteIndex(folder);
}

void Store::FlushAllIndexes() {
  const std::function<void(std::vector<std::unique_ptr<Folder>>&)> walk =
      [&](std::vector<std::unique_ptr<Folder>>& folders) {
        for (auto& f : folders) {
          FlushIndex(*f);
          walk(f->children);
        }
      };
  for (Account& a : accounts_) walk(a.folders);
}

std::string Store::ReadBody(const Folder& folder, const Mail& mail) const {
  // Sharing read, write and delete keeps this handle from blocking others that change or replace
  // the mailbox.
  OwnedHandle file(CreateFileA(folder.mbxPath.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return {};
  const DWORD start = mail.offset + mail.bodyOffset;
  if (SetFilePointer(file.get(), static_cast<LONG>(start), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
    return {};
  // At most 64 KiB of the body is read; a message without a body reads nothing. got may be smaller
  // if the file is shorter.
  const DWORD want = std::min<DWORD>(mail.size > mail.bodyOffset ? mail.size - mail.bodyOffset : 0, 65536);
  std::string body(want, '\0');
  DWORD got = 0;
  if (!ReadFile(file.get(), body.data(), want, &got, nullptr)) return {};
  body.resize(got);
  return body;
}

}  // namespace hostsim
