// The system's local time.
#include <windows.h>

#include "core/clock.h"

namespace retracer {
namespace {

class SystemClock final : public WallClock {
 public:
  // GetLocalTime fills a SYSTEMTIME in local time, and its fields are copied to millisecond
  // precision.
  CalendarTime Now() const override {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return CalendarTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
  }
};

// RtlGenRandom, exported by advapi32 under the name SystemFunction036.
using GenRandomFn = BOOLEAN(WINAPI*)(PVOID, ULONG);

class SystemRandom final : public RandomSource {
 public:
  // `gen` is null when advapi32 or its export could not be found; every draw then comes from
  // `fallback`.
  SystemRandom(GenRandomFn gen, SeededRandom fallback) : gen_(gen), fallback_(fallback) {}
  uint16_t Next16() override {
    uint16_t value = 0;
    // The system value is returned only when the call reports success; on a failed call the
    // fallback draws instead.
    if (gen_ && gen_(&value, sizeof value)) return value;
    return fallback_.Next16();
  }

 private:
  GenRandomFn gen_;
  SeededRandom fallback_;
};

}  // namespace

std::unique_ptr<WallClock> MakeSystemClock() { return std::make_unique<SystemClock>(); }

std::unique_ptr<RandomSource> MakeSystemRandom(const WallClock& clock) {
  GenRandomFn gen = nullptr;
  if (const HMODULE advapi = LoadLibraryA("advapi32.dll"))  // kept loaded for the program's life
    gen = reinterpret_cast<GenRandomFn>(reinterpret_cast<void*>(GetProcAddress(advapi, "SystemFunction036")));
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  // The seed mixes the clock-seeded generator's first value with the performance counter, so two
  // starts in the same millisecond still seed differently.
  const uint64_t seed = SeededRandom::FromClock(clock).Next16() ^
                        static_cast<uint64_t>(counter.QuadPart) * 0x9E3779B97F4A7C15ull;
  SeededRandom fallback(seed);
  return std::make_unique<SystemRandom>(gen, fallback);
}

}  // namespace retracer
