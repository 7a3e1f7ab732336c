// How long the stand-in host takes to start (reading every mailbox, writing every index, showing the first
// folder) and what it holds then, for the sample data and for the given data folders. Prints figures only.
//
//   hostsim_bench.exe [<data folder>]...        (scripts/bench-hostsim makes large folders and runs it)
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/hostsim_client.h"

namespace {

struct Figures {
  double startMs = 0;
  std::string rows, privateBytes;
};

std::string Value(const std::string& reply, const std::string& key) {
  const size_t p = reply.find(key + "=");
  if (p == std::string::npos) return "?";
  const size_t start = p + key.size() + 1;
  return reply.substr(start, reply.find('\n', start) - start);
}

// One start on a copy of `folder`: the time until the control channel answers.
bool Measure(const std::string& folder, Figures* out) {
  e2e::TempFolder place;
  const std::string home = place.path() + "home";
  if (!e2e::CopyTree(folder, home)) return false;
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  e2e::Process process(e2e::BinDir() + "HOSTSIM.EXE", "/data \"" + home + "\"");
  if (!process.started()) return false;
  HWND channel = nullptr;
  if (!e2e::WaitUntil([&] { return (channel = e2e::HostSimChannel::Find(process.id())) != nullptr; }, 600000, 5))
    return false;
  QueryPerformanceCounter(&end);
  out->startMs = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  const e2e::HostSimChannel client(process.id());
  out->rows = Value(client.Request("state").value_or(""), "rows");
  out->privateBytes = Value(client.Request("memory").value_or(""), "private_bytes");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> folders = {e2e::SourceDir() + "data\\sample-en"};
  for (int i = 1; i < argc; ++i) folders.push_back(argv[i]);
  std::printf("%-60s %12s %10s %14s\n", "data folder", "start ms", "rows", "private MiB");
  for (const std::string& folder : folders) {
    // The best of three: the first start also pays for loading the program's pages.
    Figures best;
    bool any = false;
    for (int run = 0; run < 3; ++run) {
      Figures f;
      if (!Measure(folder, &f)) break;
      if (!any || f.startMs < best.startMs) best = f;
      any = true;
    }
    if (!any) {
      std::printf("%-60s %12s\n", folder.c_str(), "failed");
      continue;
    }
    std::printf("%-60s %12.0f %10s %14.1f\n", folder.c_str(), best.startMs, best.rows.c_str(),
                std::atof(best.privateBytes.c_str()) / (1024.0 * 1024.0));
  }
  return 0;
}
