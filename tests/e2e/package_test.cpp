// The unpacked Windows package: RETRACER.EXE started from its own folder (given in RETRACER_PACKAGE_DIR)
// finds its hook library there, attaches to the host and docks beside it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/e2e/hostsim_client.h"
#include "tests/e2e/retracer_install.h"

namespace e2e {
namespace {

TEST(Package, StartsFromItsFolderAndDocksBesideTheHost) {
  const char* folder = std::getenv("RETRACER_PACKAGE_DIR");
  ASSERT_NE(folder, nullptr) << "run by tests/e2e/package-check";
  Process retracer;
  {
    HostSim host;
    ASSERT_TRUE(host.ready()) << host.problem();
    retracer = Process(std::string(folder) + "RETRACER.EXE");
    const HWND form = MainFormOf(retracer);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitShown(form));
    // The default place: beside the host's first toolbar, 35 pixels in from its right edge and 7 down.
    const RECT toolbar = WindowRect(host.Window("toolbar1"));
    const RECT self = WindowRect(form);
    EXPECT_TRUE(WaitAt(form, toolbar.right - (self.right - self.left) - 35, toolbar.top + 7));
  }
  // The host has ended; Retracer stays, waiting for the host to start again, until it is closed.
  EXPECT_TRUE(retracer.Running());
  const HWND form = FindTopWindow("TRetracerForm", "RetracerForm", retracer.id());
  ASSERT_NE(form, nullptr);
  PostMessageA(form, WM_CLOSE, 0, 0);
  EXPECT_TRUE(retracer.WaitExit(10000));
  EXPECT_TRUE(FileExists(std::string(folder) + "RETRACER.ini"));
}

}  // namespace
}  // namespace e2e
