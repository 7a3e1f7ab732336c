// The system's local time.
#include <windows.h>

#include "core/clock.h"

namespace retracer {
namespace {

class SystemClock final : public WallClock {
 public:
  CalendarTime Now() const override {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return CalendarTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
  }
};

}  // namespace

std::unique_ptr<WallClock> MakeSystemClock() { return std::make_unique<SystemClock>(); }

}  // namespace retracer
