// The tests' side of the stand-in host: starting HOSTSIM.EXE on a fresh copy of a sample data folder, and
// the client of its control channel (the requests are listed in hostsim/channel.h).
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {

// Requests to the stand-in's control channel. Every request waits for the stand-in to handle it.
class HostSimChannel {
 public:
  explicit HostSimChannel(DWORD processId);
  bool connected() const { return window_ != nullptr; }
  // The reply; nothing when the stand-in refused or did not answer (`error` then says why).
  std::optional<std::string> Request(const std::string& request, std::string* error = nullptr) const;

  // The channel window of a process, or null.
  static HWND Find(DWORD processId);

 private:
  HWND window_ = nullptr;
};

struct HostSimOptions {
  std::string sample = "sample-en";  // a data folder under tests/e2e/data
  std::string arguments;             // more of HOSTSIM.EXE's arguments: "/ja", "/missing tree", ...
};

// HOSTSIM.EXE running on its own copy of a sample; ended (and its folder removed) when the object goes away.
class HostSim {
 public:
  explicit HostSim(const HostSimOptions& options = {});
  HostSim(const HostSim&) = delete;
  HostSim& operator=(const HostSim&) = delete;

  // Started, and its channel answers.
  bool ready() const { return channel_ && channel_->connected(); }
  // Why it is not ready (empty when it is).
  const std::string& problem() const { return problem_; }
  Process& process() { return process_; }
  DWORD id() const { return process_.id(); }
  // The data folder (the host's HomeDir), with a trailing backslash.
  const std::string& home() const { return home_; }
  // A file of the data folder ("User0\\InBox.mbx").
  std::string File(const std::string& relative) const { return home_ + relative; }

  // The raw reply ("" when the request failed; `ok` tells which).
  std::string Request(const std::string& request, bool* ok = nullptr) const;
  std::map<std::string, std::string> State() const;
  std::string StateOf(const std::string& key) const;
  // Waits until the state's `key` has `value`.
  bool WaitForState(const std::string& key, const std::string& value, DWORD timeoutMs = 10000) const;

  struct Row {
    int index = -1;
    LPARAM itemData = 0;
    std::string subject, date, size, from, flags;  // flags: r read, s selected, f focused
  };
  std::vector<Row> Rows() const;
  std::vector<std::string> TreePaths() const;
  // Window handles by role: main, toolbar1, toolbar2, mdiclient, mdi, tree, list, date_label,
  // subject_label, from_label, mailinfo, body, search, sink, preferences.
  std::map<std::string, HWND> Windows() const;
  HWND Window(const std::string& role) const;
  long CommandCount(int id) const;
  struct Command {
    int id;
    std::string via;
    bool ctrl;
  };
  std::vector<Command> CommandLog() const;
  struct Key {
    std::string kind;  // down, up, sysdown, sysup
    int vk;
    std::string target;
  };
  std::vector<Key> Keys() const;

  // Screen points for real clicks, and the clicks themselves (the main window is brought to the front).
  bool TreeItemPoint(const std::string& path, POINT* p) const;
  bool RowPoint(int row, POINT* p) const;
  bool ClickTreeItem(const std::string& path) const;
  bool ClickRow(int row) const;
  // A click on a list column's header (the host sorts by that column).
  bool ClickColumnHeader(int column) const;

 private:
  TempFolder folder_;  // outlives the process, which is ended first
  std::string home_;
  Process process_;
  std::unique_ptr<HostSimChannel> channel_;
  std::string problem_;
};

}  // namespace e2e
