// HOSTSIM.EXE: a stand-in for the mail client that Retracer works beside, for tests and the demo.
//
//   HOSTSIM.EXE /data <folder> [/ja] [/missing <control>] [/check <ms>] [/pos <x> <y> <width> <height>]
//   HOSTSIM.EXE /sink
//
// /data      the data folder (the host's HomeDir, with HostSim.ini; see store.h)
// /ja        Japanese texts even when the system's code page is not 932 (with it they are the default)
// /missing   starts without one control, added later through the control channel (channel.h): tree, list,
//            toolbar, mailinfo, mdi (the MDI child starts disabled), labels, subjectlabel
// /check     interval of the mail-check timer in milliseconds (default 1000)
// /pos       the main window's place and size
// /sink      only a "Socket Notification Sink" window, as another program's socket layer makes; ends when killed
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "hostsim/app.h"
#include "hostsim/channel.h"
#include "hostsim/texts.h"

namespace {

std::vector<std::string> Arguments() {
  std::vector<std::string> args;
  const char* p = GetCommandLineA();
  bool first = true;
  while (*p) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    std::string arg;
    bool quoted = false;
    while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
      if (*p == '"') quoted = !quoted;
      else arg += *p;
      ++p;
    }
    if (!first) args.push_back(arg);
    first = false;
  }
  return args;
}

int Fail(const std::string& text) {
  MessageBoxA(nullptr, text.c_str(), "HostSim", MB_OK | MB_ICONERROR);
  return 1;
}

int RunSinkOnly(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.lpszClassName = "HostSimSocketSink";
  RegisterClassA(&wc);
  if (!CreateWindowExA(0, wc.lpszClassName, "Socket Notification Sink", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                       instance, nullptr))
    return 1;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  hostsim::Options options;
  options.japanese = GetACP() == 932;
  const std::vector<std::string> args = Arguments();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool more = i + 1 < args.size();
    if (a == "/sink") return RunSinkOnly(instance);
    if (a == "/ja") {
      options.japanese = true;
    } else if (a == "/data" && more) {
      options.dataDir = args[++i];
    } else if (a == "/missing" && more) {
      if (!hostsim::ParseControl(args[++i], &options.missing)) return Fail("unknown control: " + args[i]);
    } else if (a == "/check" && more) {
      options.checkIntervalMs = static_cast<UINT>(std::max(10L, std::strtol(args[++i].c_str(), nullptr, 10)));
    } else if (a == "/pos" && i + 4 < args.size()) {
      options.x = std::atoi(args[++i].c_str());
      options.y = std::atoi(args[++i].c_str());
      options.width = std::atoi(args[++i].c_str());
      options.height = std::atoi(args[++i].c_str());
    } else {
      return Fail("unknown argument: " + a);
    }
  }
  if (options.dataDir.empty()) return Fail("usage: HOSTSIM.EXE /data <folder> [/ja] [/missing <control>]");

  try {
    hostsim::App app(options, options.japanese ? hostsim::Texts::Japanese() : hostsim::Texts::English());
    std::string error;
    if (!app.Start(&error)) return Fail(error);
    // Last, so that a test that finds the channel finds everything else ready.
    if (!hostsim::CreateControlChannel(&app, instance)) return Fail("cannot create the control channel");
    return app.Run();
  } catch (const std::exception& e) {
    return Fail(std::string("stopped: ") + e.what());
  }
}
