// The stand-in's data folder: the accounts of its description file, their folders found on disk, the mails
// of each folder read from its mailbox file, the index files built from them, and the registry values that
// tell other programs where all this lies.
//
// The description file "HostSim.ini" in the data folder (the host's HomeDir):
//   [Users\0]              one section per registry entry "Users\N", N = 0 to 19
//   Account=Mail\Main      the account name (the tree shows the part after its last "\")
//   MailDirNo=0            a plain number is written as a DWORD; "0" in double quotes as text; absent: none
//   User=taro              user name and mail server; with an empty Account the tree label is User@POP
//   POP=pop.example.com
// Lines starting with ";" are comments. Each account's folders are the files "*.mbx" of the directory
// "User" + number (MailDirNo, or N when it is absent or -1), and below each folder the files of the
// directory of the same name. InBox, OutBox (with Sent, Draft, Reminder) and Trash come first, under their
// English or Japanese labels; other folders follow in name order under their own names.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/index_file.h"
#include "hostsim/texts.h"

namespace hostsim {

// One message of a folder, as read from its mailbox and shown in the list.
struct Mail {
  uint32_t offset = 0;
  uint32_t size = 0;
  uint32_t bodyOffset = 0;  // from the message's start
  std::string from, to, subject, dateHeader;
  std::string messageId, parentId, threadTop;
  uint32_t dateStamp = 0;  // 0: no readable date
  std::string listDate;    // the list's date column (empty without a date)
  uint32_t value10 = 0, value11 = 0;
  bool read = false;
  LPARAM itemData = 0;  // the list row's item data; 0 until the row is first shown
  std::string Key() const;  // what identifies the mail across a re-read (read marks)
};

struct Folder {
  std::string label;    // tree label
  std::string name;     // file name without extension
  std::string mbxPath;  // may name no file (a directory without mailbox)
  std::string idxPath;
  std::vector<std::unique_ptr<Folder>> children;
  std::vector<Mail> mails;
  bool hasMailbox = false;
  bool indexDirty = false;  // read marks changed since the index was written
};

struct Account {
  int entry = 0;        // N of "Users\N"
  int dirNumber = 0;    // the "User" + number directory
  std::string label;    // top-level tree label
  std::string dir;      // with a trailing backslash
  std::vector<std::unique_ptr<Folder>> folders;
};

class Store {
 public:
  Store(std::string homeDir, Texts texts, UINT hostCodePage);

  // Reads the description file and finds the folders; false with `error` set when the data folder or its
  // description cannot be read.
  bool Load(std::string* error);
  // Writes HomeDir and the account values under HKEY_CURRENT_USER\Software\Rimarts\Rebecca (earlier
  // "Users\N" keys are removed first).
  bool WriteRegistry(std::string* error) const;
  // Reads every folder's mailbox and writes its index.
  void BuildAllIndexes();

  // Reads a folder's mailbox afresh (read marks carried over by mail) and writes its index. False when the
  // mailbox cannot be read: the folder then shows no mails and its index is left as it was.
  bool Rebuild(Folder& folder);
  // Puts each message after its parent in the mailbox file, then rebuilds. False when the file cannot be read
  // or replaced (it is then unchanged).
  bool Reorganise(Folder& folder);
  // Moves a message to its account's trash (or drops it when the folder is the trash), then rebuilds both.
  bool DeleteMail(Account& account, Folder& folder, size_t mailIndex);
  // Writes the index of a folder whose read marks changed.
  void FlushIndex(Folder& folder);
  void FlushAllIndexes();
  // The message's bytes after its header, read from the mailbox now.
  std::string ReadBody(const Folder& folder, const Mail& mail) const;

  std::vector<Account>& accounts() { return accounts_; }
  const std::string& homeDir() const { return homeDir_; }
  const std::string& lastError() const { return lastError_; }
  const HostZone& zone() const { return zone_; }

 private:
  void ScanFolders(const std::string& dir, std::vector<std::unique_ptr<Folder>>* out, int depth,
                   const std::string& parentName);
  bool ReadMails(Folder& folder);
  void WriteIndex(Folder& folder);
  std::string ListDate(int64_t local) const;
  Mail ParseMail(std::string_view message, uint32_t offset) const;
  std::string DecodeText(const std::string& raw) const;
  void Fail(const std::string& what, DWORD error);

  std::string homeDir_;
  Texts texts_;
  UINT codePage_;
  HostZone zone_;
  std::vector<Account> accounts_;
  struct RegistryValue {
    std::string name, text;
    bool number = false;
  };
  std::vector<std::pair<int, std::vector<RegistryValue>>> registryEntries_;
  std::string lastError_;
};

// The system's time-zone record in the form the stored-time arithmetic takes.
HostZone CurrentHostZone();

}  // namespace hostsim
